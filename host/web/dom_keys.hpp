// The page's key events in the front ends' common terms: which key it is,
// from the DOM's `key` (what the key means in the player's layout) and,
// on the keypad, `code` (which key it is whatever Num Lock says).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "host/kit/key_events.hpp"

namespace host::web {

// DOM's KeyboardEvent.location of the keypad's keys.
constexpr int kLocationPad = 3;

struct DomKey {
  KeyName name = KeyName::other;
  KeyMods mods;
  // Whether the key types `key` as text: a single character, with neither
  // Ctrl nor Alt nor Meta held.
  bool typesText = false;
};

DomKey domKey(std::string_view key, std::string_view code, int location, bool shift, bool ctrl,
              bool alt, bool meta);

// The DOM `key` and `code` a page's button sends for a key as the help
// names it ("Space", "Page Up", "Q", "F9"); none for a name the page has no
// single key for ("A-Z", "Ctrl+E").
struct DomPress {
  std::string key;
  std::string code;
};
std::optional<DomPress> domPressOf(std::string_view name);

// A number for the key's place on the keyboard (its DOM code), 0 for none.
int domKeyPlace(std::string_view code);

}  // namespace host::web
