#include "devices/keyboard.hpp"

#include "host/host.hpp"

namespace devices {
namespace {

// The grey cursor and editing keys of the enhanced keyboard wait in the
// buffer with character code E0h; both the standard read and KEYPOLL's
// enhanced read report them with character code 0, like their keypad twins.
constexpr std::uint8_t kGreyKey = 0xE0;

host::Key takeKey() {
  auto& keys = host::machine().keyboard.keys;
  host::Key key = keys.front();
  keys.pop_front();
  if (key.character == kGreyKey && key.scan != 0) key.character = 0;
  return key;
}

// Reads and resets the driver's press count of one button.
std::int16_t takePresses(int button) {
  auto& mouse = host::machine().mouse;
  if (!mouse.installed) return 0;
  const int presses = mouse.presses[button];
  mouse.presses[button] = 0;
  return static_cast<std::int16_t>(presses);
}

void poll(std::int16_t mouseFlag, std::int16_t& character, std::int16_t& scan, std::int16_t& left,
          std::int16_t* middle, std::int16_t& right) {
  auto& keys = host::machine().keyboard.keys;
  bool found = false;
  if (!keys.empty()) {
    const host::Key key = takeKey();
    character = key.character;
    scan = key.scan;
    found = true;
  } else {
    character = 0;
    scan = 0;
  }
  left = right = 0;
  if (middle != nullptr) *middle = 0;
  if (mouseFlag != 0) {
    left = takePresses(0);
    right = takePresses(1);
    if (middle != nullptr) *middle = takePresses(2);
    found = found || left != 0 || right != 0 || (middle != nullptr && *middle != 0);
  }
  if (!found) host::emptyPoll();
}

}  // namespace

void KEYFLUSH() {
  host::machine().keyboard.keys.clear();
}

void KEYWAIT(const std::string& keySet, std::string& result) {
  for (;;) {
    if (host::machine().keyboard.keys.empty()) host::waitForKey();
    std::uint8_t c = takeKey().character;
    if (c == 0) continue;
    if (c >= 'a' && c <= 'z') c = static_cast<std::uint8_t>(c - 32);
    if (!keySet.empty() && keySet.find(static_cast<char>(c)) == std::string::npos) continue;
    if (result.empty()) {
      // The result takes the character in its first place; an empty result
      // has no place for it.
      return;
    }
    result[0] = static_cast<char>(c);
    return;
  }
}

void KEYPOLL(const std::int16_t& mouseFlag, std::int16_t& character, std::int16_t& scan,
             std::int16_t& left, std::int16_t& right) {
  poll(mouseFlag, character, scan, left, nullptr, right);
}

void KEYPOLL3(const std::int16_t& mouseFlag, std::int16_t& character, std::int16_t& scan,
              std::int16_t& left, std::int16_t& middle, std::int16_t& right) {
  poll(mouseFlag, character, scan, left, &middle, right);
}

}  // namespace devices
