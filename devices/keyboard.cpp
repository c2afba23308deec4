#include "devices/keyboard.hpp"

#include "host/pc/host.hpp"

namespace devices {
namespace {

// The grey cursor and editing keys of the enhanced keyboard wait in the
// buffer with character code E0h and their own scan code.
constexpr std::uint8_t kGreyKey = 0xE0;

bool keyWaiting() {
  return !host::machine().keyboard.keys.empty();
}

host::Key removeKey() {
  auto& keys = host::machine().keyboard.keys;
  const host::Key key = keys.front();
  keys.pop_front();
  return key;
}

// The BIOS standard read (function 00h): a grey key comes out with character
// code 0, like its twin on the numeric keypad. A character E0h typed on its
// own (alpha, scan code 0) stays what it is.
host::Key standardRead() {
  host::Key key = removeKey();
  if (key.character == kGreyKey && key.scan != 0) key.character = 0;
  return key;
}

// The enhanced read (function 10h) hands the grey keys over untouched; the
// poll itself turns every character code E0h into 0.
host::Key pollRead() {
  if (!host::machine().keyboard.enhanced) return standardRead();
  host::Key key = removeKey();
  if (key.character == kGreyKey) key.character = 0;
  return key;
}

// Reads and resets the driver's press count of one button (0 left, 1 right,
// 2 middle). Without a driver nothing was ever pressed.
std::int16_t takePresses(int button) {
  auto& mouse = host::machine().mouse;
  if (!mouse.installed) return 0;
  const int presses = mouse.presses[button];
  mouse.presses[button] = 0;
  host::pointerUsed(host::PointerUse::Presses);
  return static_cast<std::int16_t>(presses);
}

void poll(std::int16_t mouseFlag, std::int16_t& character, std::int16_t& scan, std::int16_t& left,
          std::int16_t* middle, std::int16_t& right) {
  bool found = false;
  character = 0;
  scan = 0;
  if (keyWaiting()) {
    const host::Key key = pollRead();
    character = key.character;
    scan = key.scan;
    found = true;
  }
  left = right = 0;
  if (middle != nullptr) *middle = 0;
  if (mouseFlag != 0) {
    left = takePresses(0);
    right = takePresses(1);
    if (middle != nullptr) *middle = takePresses(2);
    found = found || left != 0 || right != 0 || (middle != nullptr && *middle != 0);
  }
  // A loop of polls that find nothing lets time run on instead of spinning.
  if (!found) host::emptyPoll();
}

}  // namespace

void KEYSFOR(const char* screen) {
  host::machine().keyboard.reading = screen;
}

void KEYFLUSH() {
  while (keyWaiting()) standardRead();
}

void KEYWAIT(const std::string& keySet, std::string& result) {
  for (;;) {
    if (!keyWaiting()) host::waitForKey();
    std::uint8_t c = standardRead().character;
    if (c == 0) continue;  // cursor, function and other keys without a character
    if (c >= 'a' && c <= 'z') c = static_cast<std::uint8_t>(c - ('a' - 'A'));
    if (!keySet.empty() && keySet.find(static_cast<char>(c)) == std::string::npos) continue;
    // The answer is one character; an empty result variable gets one, so
    // that the caller never reads an answer that was not stored.
    if (result.empty()) {
      result.assign(1, static_cast<char>(c));
    } else {
      result[0] = static_cast<char>(c);
    }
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
