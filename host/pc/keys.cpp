/*
 * Turns text into the PC's key codes: UTF-8 is decoded one character at a time, each character is
 * mapped into code page 437, and each code becomes a key carrying a US-layout scan code, or scan
 * code 0 for the upper half. Bytes that do not decode and characters with no code page 437 place
 * are dropped without any report. The named keys that play scripts use are built into a static
 * table on first use, with the ctrl- letters borrowing the letter keys' scan codes.
 */
#include "host/pc/keys.hpp"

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
// kScans[i] is the scan code of the key whose unshifted and shifted characters are kRows[i]; the
// static_assert below keeps the two tables the same length.
constexpr std::uint8_t kScans[] = {41, 2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 16, 17, 18,
                                   19, 20, 21, 22, 23, 24, 25, 26, 27, 43, 30, 31, 32, 33, 34, 35,
                                   36, 37, 38, 39, 40, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53};
static_assert(std::size(kRows) == std::size(kScans));

// Code page 437 characters 128-255, as Unicode.
constexpr char16_t kUpperHalf[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

// The next character of a UTF-8 text, or nullopt for a malformed sequence
// (whose first byte is skipped).
std::optional<char32_t> nextCharacter(std::string_view& s) {
  // The caller must pass a non-empty text; keysForText calls this only while text remains. The
  // lead byte's high bits give the sequence length, and its low bits give the character's first
  // bits.
  const auto lead = static_cast<unsigned char>(s[0]);
  int length = 1;
  char32_t c = lead;
  if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    c = lead & 0x07;
  } else if (lead >= 0xE0) {
    length = 3;
    c = lead & 0x0F;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    c = lead & 0x1F;
  } else if (lead >= 0x80) {
    s.remove_prefix(1);
    return std::nullopt;
  }
  // For a truncated sequence only the lead byte is dropped, so the bytes after it are tried again
  // as starts; in "\xE9x", E9 wants three bytes, only two remain, and 'x' still types.
  if (s.size() < static_cast<std::size_t>(length)) {
    s.remove_prefix(1);
    return std::nullopt;
  }
  for (int i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(s[i]);
    // A byte that is not a continuation (10xxxxxx) ends the sequence as malformed; it is not
    // consumed, so it begins the next character.
    if ((next & 0xC0) != 0x80) {
      s.remove_prefix(1);
      return std::nullopt;
    }
    // Each continuation byte adds six bits: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
    c = (c << 6) | (next & 0x3F);
  }
  s.remove_prefix(length);
  // Overlong forms and surrogates stand for nothing.
  const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
  // least[length] is the smallest character that needs that many bytes: E0 80 AF decodes to 0x2F,
  // which is below 0x800, and is refused.
  if (c < least[length] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return std::nullopt;
  return c;
}

}  // namespace

std::optional<unsigned char> cp437(char32_t c) {
  // Printable ASCII maps to itself; 7Fh and the control characters find no match in the upper-half
  // table either, and so get none.
  if (c >= 0x20 && c < 0x7F) return static_cast<unsigned char>(c);
  if (c == 0x03BC) c = 0x00B5;  // the Greek mu types the micro sign's place
  if (c == 0x03B2) c = 0x00DF;  // and the Greek beta the sharp s's, as on the PC
  // A linear search in which the table position gives the code: é (U+00E9) sits at index 2 and
  // becomes 0x82.
  for (int i = 0; i < 128; ++i) {
    if (kUpperHalf[i] == c) return static_cast<unsigned char>(128 + i);
  }
  return std::nullopt;
}

std::vector<Key> keysForText(std::string_view utf8) {
  std::vector<Key> keys;
  while (!utf8.empty()) {
    const auto c = nextCharacter(utf8);
    if (!c) continue;
    const auto code = cp437(*c);
    if (!code) continue;
    if (const auto key = keyForCharacter(*code)) keys.push_back(*key);
  }
  return keys;
}

std::optional<Key> keyForCharacter(unsigned char c) {
  // Space has no entry in kRows, so it needs its own case.
  if (c == ' ') return Key{' ', scan::kSpace};
  if (c >= 128) return Key{c, 0};
  for (std::size_t i = 0; i < std::size(kRows); ++i) {
    // A match on either the shifted or the unshifted character gives the same scan code: '7' and
    // '&' both get 8, and Key records no shift state.
    if (kRows[i][0] == c || kRows[i][1] == c) return Key{c, kScans[i]};
  }
  return std::nullopt;
}

const std::vector<NamedKey>& namedKeys() {
  // A function-local static, built by the lambda on the first call; every later call returns the
  // same vector.
  static const std::vector<NamedKey> keys = [] {
    std::vector<NamedKey> named = {
        {"enter", {13, scan::kEnter}},  {"esc", {27, scan::kEscape}},
        {"space", {32, scan::kSpace}},  {"backspace", {8, scan::kBackspace}},
        {"tab", {9, scan::kTab}},       {"up", {0, scan::kUp}},
        {"down", {0, scan::kDown}},     {"left", {0, scan::kLeft}},
        {"right", {0, scan::kRight}},   {"pgup", {0, scan::kPageUp}},
        {"pgdn", {0, scan::kPageDown}}, {"home", {0, scan::kHome}},
        {"end", {0, scan::kEnd}},
    };
    for (int n = 1; n <= 10; ++n) {
      // f1 gets scan code kF1 (59), and f10 gets 68.
      named.push_back({"f" + std::to_string(n), {0, static_cast<std::uint8_t>(scan::kF1 + n - 1)}});
    }
    // Ctrl and a letter types the letter's place in the alphabet, on the letter's key.
    for (char letter = 'a'; letter <= 'z'; ++letter) {
      // ctrl-a takes character 1 and 'a''s scan code 30, and so on through ctrl-z with 26.
      const std::uint8_t place = keyForCharacter(static_cast<unsigned char>(letter))->scan;
      named.push_back(
          {std::string("ctrl-") + letter, {static_cast<std::uint8_t>(letter - 'a' + 1), place}});
    }
    return named;
  }();
  return keys;
}

std::optional<Key> keyForName(std::string_view name) {
  // An exact, case-sensitive match in which the first match wins; an unknown name gives nullopt.
  for (const auto& n : namedKeys()) {
    if (n.name == name) return n.key;
  }
  return std::nullopt;
}

}  // namespace host
