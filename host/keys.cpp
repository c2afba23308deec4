/*
 * Turns a character, or a key's name as the play scripts write it, into a Key: its character code
 * and its scan code. Printable characters are found by a linear search of the key rows, and names
 * by a table, then by the f1-f10 and ctrl-letter forms.
 */
#include "host/keys.hpp"

#include <array>
#include <string>

namespace host {
namespace {

// Scan codes of the US layout, indexed by character 32-126.
constexpr std::string_view kRows[] = {
    // unshifted and shifted characters with their scan codes, key by key
    "`~",  "1!",  "2@", "3#", "4$", "5%", "6^", "7&", "8*", "9(", "0)", "-_",
    "=+",  "qQ",  "wW", "eE", "rR", "tT", "yY", "uU", "iI", "oO", "pP", "[{",
    "]}",  "\\|", "aA", "sS", "dD", "fF", "gG", "hH", "jJ", "kK", "lL", ";:",
    "'\"", "zZ",  "xX", "cC", "vV", "bB", "nN", "mM", ",<", ".>", "/?"};
// Entry i is the scan code of the key in kRows[i]; the static_assert keeps the two arrays the same
// length.
constexpr std::uint8_t kScans[] = {41, 2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 16, 17, 18,
                                   19, 20, 21, 22, 23, 24, 25, 26, 27, 43, 30, 31, 32, 33, 34, 35,
                                   36, 37, 38, 39, 40, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53};
static_assert(std::size(kRows) == std::size(kScans));

}  // namespace

std::optional<Key> keyForCharacter(unsigned char c) {
  // Space has no row in kRows, so it is answered first.
  if (c == ' ') return Key{' ', scan::kSpace};
  // Bytes from 128 up pass through with scan code 0; control codes and 127 find no row and give
  // none.
  if (c >= 128) return Key{c, 0};
  for (std::size_t i = 0; i < std::size(kRows); ++i) {
    if (kRows[i][0] == c || kRows[i][1] == c) return Key{c, kScans[i]};
  }
  return std::nullopt;
}

std::optional<Key> keyForName(std::string_view name) {
  struct Named {
    std::string_view name;
    Key key;
  };
  static constexpr Named kNamed[] = {
      {"enter", {13, scan::kEnter}},  {"esc", {27, scan::kEscape}},
      {"space", {32, scan::kSpace}},  {"backspace", {8, scan::kBackspace}},
      {"tab", {9, scan::kTab}},       {"up", {0, scan::kUp}},
      {"down", {0, scan::kDown}},     {"left", {0, scan::kLeft}},
      {"right", {0, scan::kRight}},   {"pgup", {0, scan::kPageUp}},
      {"pgdn", {0, scan::kPageDown}}, {"home", {0, scan::kHome}},
      {"end", {0, scan::kEnd}},
  };
  for (const auto& n : kNamed) {
    if (n.name == name) return n.key;
  }
  // "f1" to "f10" take two or three bytes, all digits after the f, so stoi never sees more than
  // two digits; "f0" and "f11" give none.
  if (name.size() >= 2 && name.size() <= 3 && name[0] == 'f') {
    if (name.find_first_not_of("0123456789", 1) == std::string_view::npos) {
      const int n = std::stoi(std::string(name.substr(1)));
      if (n >= 1 && n <= 10) return Key{0, static_cast<std::uint8_t>(scan::kF1 + n - 1)};
    }
  }
  if (name.size() == 6 && name.substr(0, 5) == "ctrl-" && name[5] >= 'a' && name[5] <= 'z') {
    const auto letter = keyForCharacter(static_cast<unsigned char>(name[5]));
    // Every letter a-z has a row, so letter always holds a Key; "ctrl-c" gives character 3 with
    // the scan code of c.
    return Key{static_cast<std::uint8_t>(name[5] - 'a' + 1), letter->scan};
  }
  return std::nullopt;
}

}  // namespace host
