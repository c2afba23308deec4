#include "host/web/dom_keys.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace host::web {
namespace {

// What the page's key events type on the PC, through the common tables.
TEST(DomKeys, EventsBecomePcKeysOrText) {
  struct Case {
    const char* key;
    const char* code;
    int location;
    bool shift, ctrl, alt, meta;
    std::optional<Key> pc;  // the key typed on its own
    bool typesText;         // the event's `key` is typed as text
  };
  const Case cases[] = {
      {"Enter", "Enter", 0, false, false, false, false, Key{13, 28}, false},
      {"Enter", "NumpadEnter", kLocationPad, false, false, false, false, Key{13, 28}, false},
      {"Escape", "Escape", 0, false, false, false, false, Key{27, 1}, false},
      {"Backspace", "Backspace", 0, false, false, false, false, Key{8, 14}, false},
      {"Tab", "Tab", 0, true, false, false, false, Key{0, 15}, false},
      {"ArrowUp", "ArrowUp", 0, false, false, false, false, Key{0xE0, 72}, false},
      {"PageDown", "PageDown", 0, false, false, false, false, Key{0xE0, 81}, false},
      {"Delete", "Delete", 0, false, false, false, false, Key{0xE0, 83}, false},
      {"F1", "F1", 0, false, false, false, false, Key{0, 59}, false},
      {"F10", "F10", 0, false, false, true, false, Key{0, 113}, false},
      {"F11", "F11", 0, false, false, false, false, std::nullopt, false},
      // The keypad: digits with Num Lock on, the cursor keys without it.
      {"8", "Numpad8", kLocationPad, false, false, false, false, Key{'8', 72}, true},
      {"ArrowUp", "Numpad8", kLocationPad, false, false, false, false, Key{0, 72}, false},
      {"Clear", "Numpad5", kLocationPad, false, false, false, false, std::nullopt, false},
      {".", "NumpadDecimal", kLocationPad, false, false, false, false, Key{'.', 83}, true},
      {"+", "NumpadAdd", kLocationPad, false, false, false, false, Key{'+', 78}, true},
      // Letters and the rest type their text; with Ctrl or Alt they are keys.
      {"n", "KeyN", 0, false, false, false, false, std::nullopt, true},
      {"N", "KeyN", 0, true, false, false, false, std::nullopt, true},
      {" ", "Space", 0, false, false, false, false, std::nullopt, true},
      {"\xC3\xA9", "Digit2", 0, false, false, false, false, std::nullopt, true},  // é
      {"a", "KeyQ", 0, false, true, false, false, Key{1, 30}, false},             // Ctrl+A, AZERTY
      {"q", "KeyQ", 0, false, false, true, false, Key{0, 16}, false},
      {"1", "Digit1", 0, false, false, true, false, Key{0, 120}, false},
      {"c", "KeyC", 0, false, false, false, true, std::nullopt, false},  // the system's key
      // Ctrl and Alt together: AltGr on some systems, which types.
      {"@", "KeyQ", 0, false, true, true, false, std::nullopt, true},
      {"Shift", "ShiftLeft", 1, true, false, false, false, std::nullopt, false},
      {"Dead", "BracketLeft", 0, false, false, false, false, std::nullopt, false},
  };
  for (const auto& c : cases) {
    const DomKey k = domKey(c.key, c.code, c.location, c.shift, c.ctrl, c.alt, c.meta);
    EXPECT_EQ(keyForEvent(k.name, k.mods), c.pc) << c.key << " " << c.code;
    EXPECT_EQ(k.typesText, c.typesText) << c.key << " " << c.code;
  }
}

TEST(DomKeys, PlacesTellKeysApart) {
  EXPECT_EQ(domKeyPlace(""), KeyboardInput::kNowhere);
  const char* codes[] = {"KeyA", "KeyB", "Numpad1", "Digit1", "ArrowUp", "Space"};
  for (const char* a : codes) {
    EXPECT_NE(domKeyPlace(a), KeyboardInput::kNowhere) << a;
    EXPECT_EQ(domKeyPlace(a), domKeyPlace(std::string(a))) << a;
    for (const char* b : codes) {
      if (std::string(a) != b) {
        EXPECT_NE(domKeyPlace(a), domKeyPlace(b)) << a << " " << b;
      }
    }
  }
}

}  // namespace
}  // namespace host::web
