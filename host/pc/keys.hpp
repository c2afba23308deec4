// The PC's codes for keys: character code (code page 437, 0 for keys without
// a character) and scan code, as the BIOS keyboard service reports them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/pc/machine.hpp"

namespace host {

namespace scan {
constexpr std::uint8_t kEscape = 1, kBackspace = 14, kTab = 15, kEnter = 28, kSpace = 57;
constexpr std::uint8_t kF1 = 59;  // F1-F10 are 59-68
constexpr std::uint8_t kHome = 71, kUp = 72, kPageUp = 73, kLeft = 75, kRight = 77, kEnd = 79,
                       kDown = 80, kPageDown = 81, kInsert = 82, kDelete = 83;
}  // namespace scan

// The key that types a character on a US keyboard (shifted where needed);
// characters 128-255 have no key of their own and come with scan code 0.
std::optional<Key> keyForCharacter(unsigned char c);

// The code page 437 character of a Unicode character, if it has one there.
// Control characters have none: they are typed as keys of their own.
std::optional<unsigned char> cp437(char32_t c);

// The keys that type a UTF-8 text: one a character that code page 437 holds;
// other characters, and malformed bytes, type nothing.
std::vector<Key> keysForText(std::string_view utf8);

// A key with a name of its own, as play scripts, recordings and the
// controller's button lines name it.
struct NamedKey {
  std::string name;
  Key key;
};
// Every named key, each key once: enter, esc, space, backspace, tab, up,
// down, left, right, pgup, pgdn, home, end, f1-f10, ctrl-a - ctrl-z.
const std::vector<NamedKey>& namedKeys();

// A key by its name in namedKeys().
std::optional<Key> keyForName(std::string_view name);

}  // namespace host
