#include "host/web/dom_keys.hpp"

#include <cstdint>

namespace host::web {
namespace {

struct Named {
  std::string_view name;
  KeyName key;
};

// Keys by their DOM `key` value, away from the keypad.
constexpr Named kByKey[] = {
    {"Enter", KeyName::enter},         {"Escape", KeyName::escape},
    {"Backspace", KeyName::backspace}, {"Tab", KeyName::tab},
    {"ArrowUp", KeyName::up},          {"ArrowDown", KeyName::down},
    {"ArrowLeft", KeyName::left},      {"ArrowRight", KeyName::right},
    {"PageUp", KeyName::pageUp},       {"PageDown", KeyName::pageDown},
    {"Home", KeyName::home},           {"End", KeyName::end},
    {"Insert", KeyName::insert},       {"Delete", KeyName::remove},
};

// The keypad's keys by their DOM `code`, the same with Num Lock on or off.
constexpr Named kPadByCode[] = {
    {"NumpadEnter", KeyName::padEnter},    {"NumpadDecimal", KeyName::padPoint},
    {"NumpadAdd", KeyName::padPlus},       {"NumpadSubtract", KeyName::padMinus},
    {"NumpadMultiply", KeyName::padTimes}, {"NumpadDivide", KeyName::padDivide},
};

// Whether a UTF-8 text holds exactly one character.
bool oneCharacter(std::string_view utf8) {
  int starts = 0;
  for (const char c : utf8) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++starts;
  }
  return starts == 1;
}

KeyName padKey(std::string_view code) {
  constexpr std::string_view kDigit = "Numpad";
  if (code.size() == kDigit.size() + 1 && code.substr(0, kDigit.size()) == kDigit &&
      code.back() >= '0' && code.back() <= '9') {
    return padDigitKey(code.back() - '0');
  }
  for (const auto& n : kPadByCode) {
    if (n.name == code) return n.key;
  }
  return KeyName::other;
}

KeyName keyByMeaning(std::string_view key) {
  for (const auto& n : kByKey) {
    if (n.name == key) return n.key;
  }
  if (key.size() >= 2 && key.size() <= 3 && key[0] == 'F') {
    int n = 0;
    for (const char c : key.substr(1)) {
      if (c < '0' || c > '9') return KeyName::other;
      n = n * 10 + (c - '0');
    }
    if (n >= 1 && n <= 12) return functionKey(n);
    return KeyName::other;
  }
  if (key.size() == 1) {
    const char c = key[0];
    if (c >= 'a' && c <= 'z') return letterKey(c);
    if (c >= 'A' && c <= 'Z') return letterKey(static_cast<char>(c - 'A' + 'a'));
    if (c >= '0' && c <= '9') return digitKey(c - '0');
  }
  return KeyName::other;
}

// Keys the help names otherwise than the DOM does.
constexpr std::string_view kNamedAs[][2] = {
    {"Up", "ArrowUp"},       {"Down", "ArrowDown"}, {"Left", "ArrowLeft"},
    {"Right", "ArrowRight"}, {"Page Up", "PageUp"}, {"Page Down", "PageDown"},
};

}  // namespace

std::optional<DomPress> domPressOf(std::string_view name) {
  if (name == "Space") return DomPress{" ", "Space"};
  if (name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z') {
    return DomPress{std::string(1, static_cast<char>(name[0] - 'A' + 'a')),
                    "Key" + std::string(name)};
  }
  for (const auto& [help, dom] : kNamedAs) {
    if (help == name) return DomPress{std::string(dom), std::string(dom)};
  }
  // Names the DOM gives as they are: Enter, Escape, Home, F9 ...
  if (keyByMeaning(name) != KeyName::other) return DomPress{std::string(name), std::string(name)};
  return std::nullopt;
}

DomKey domKey(std::string_view key, std::string_view code, int location, bool shift, bool ctrl,
              bool alt, bool meta) {
  DomKey out;
  // Ctrl and Alt together are how some systems report AltGr, which types.
  const bool altGr = ctrl && alt;
  out.mods.shift = shift;
  out.mods.ctrl = ctrl && !altGr;
  out.mods.alt = alt && !altGr;
  out.typesText = oneCharacter(key) && !out.mods.ctrl && !out.mods.alt && !meta;
  if (location == kLocationPad) {
    out.name = padKey(code);
    // The keypad's digits and point type themselves only with Num Lock on.
    out.mods.numLock = oneCharacter(key);
    if (out.name != KeyName::other) return out;
  }
  out.name = keyByMeaning(key);
  return out;
}

int domKeyPlace(std::string_view code) {
  if (code.empty()) return KeyboardInput::kNowhere;
  std::uint32_t hash = 2166136261u;  // FNV-1a
  for (const char c : code) {
    hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  }
  return static_cast<int>(hash >> 1) | 1;
}

}  // namespace host::web
