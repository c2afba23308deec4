/*
 * Converts between the kinds, keys, buttons, times and digests of play scripts and recordings and
 * the words or byte codes that stand for them. Each mapping runs in both directions from one
 * constant table or rule: actionWord and actionNamed scan kActions by kind or by word, actionCode
 * and actionCoded by kind or by code, and the check functions scan kChecks the same ways. Times
 * are nanosecond counts written as milliseconds with up to six decimals, and keys fall back from
 * name to printable character to raw codes. inputWords joins these pieces into the text of an `at`
 * line.
 */
#include "host/sim/script_words.hpp"

#include <algorithm>
#include <charconv>
#include <stdexcept>

#include "host/kit/setting_lines.hpp"
#include "host/pc/keys.hpp"

namespace host::sim {
namespace {

// Each kind of action: the word a play script names it by, and the code
// that stands for it in a recording's compact form (compact_recording.hpp).
// A code, once given, stays its kind's for good: a compact recording keeps
// it.
struct ActionName {
  ActionKind kind;
  std::string_view word;
  std::uint8_t code;
};
// Every lookup below is a linear scan of this table, and each kind, word and code appears in it
// once, so a scan finds at most one match.
constexpr ActionName kActions[] = {
    {ActionKind::Key, "key", 0},         {ActionKind::Mouse, "mouse", 1},
    {ActionKind::Click, "click", 2},     {ActionKind::Press, "press", 3},
    {ActionKind::Release, "release", 4}, {ActionKind::Shot, "shot", 5},
    {ActionKind::Video, "video", 6},     {ActionKind::Text, "text", 7},
    {ActionKind::Tones, "tones", 8},     {ActionKind::State, "state", 9},
    {ActionKind::Save, "save", 10},      {ActionKind::Quit, "quit", 11},
};

// Each kind of check: its word in a `check` line and its code in the compact
// form, for good once given, as an action's.
struct CheckName {
  CheckKind kind;
  std::string_view word;
  std::uint8_t code;
};
constexpr CheckName kChecks[] = {
    {CheckKind::LevelStart, "start", 0},
    {CheckKind::LevelEnd, "end", 1},
    {CheckKind::GameOver, "over", 2},
};

// The buttons' words, by number: 0 left, 1 right, 2 middle.
constexpr std::string_view kButtons[] = {"", "right", "middle"};

// The whole of s must parse: leftover characters, an empty string or an out-of-range value give
// none. from_chars accepts a leading '-', so callers run allDigits first.
std::optional<long long> number(std::string_view s) {
  long long value = 0;
  const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (error != std::errc{} || end != s.data() + s.size()) return std::nullopt;
  return value;
}

bool allDigits(std::string_view s) {
  return s.find_first_not_of("0123456789") == std::string_view::npos;
}

// A byte's value, 0 to 255, in decimal.
std::optional<std::uint8_t> byteValue(std::string_view s) {
  // The size check cuts off long digit runs before parsing, so "0255" fails although it is 255,
  // while "007" gives 7; "256" passes the size check and fails the 255 test.
  if (s.empty() || s.size() > 3 || !allDigits(s)) return std::nullopt;
  const auto value = number(s);
  if (!value || *value > 255) return std::nullopt;
  return static_cast<std::uint8_t>(*value);
}

}  // namespace

// A kind missing from kActions throws std::logic_error, while the word and code lookups give none
// for an unknown word or code.
std::string_view actionWord(ActionKind kind) {
  for (const auto& action : kActions) {
    if (action.kind == kind) return action.word;
  }
  throw std::logic_error("an action of no kind");
}

std::optional<ActionKind> actionNamed(std::string_view word) {
  for (const auto& action : kActions) {
    if (action.word == word) return action.kind;
  }
  return std::nullopt;
}

std::uint8_t actionCode(ActionKind kind) {
  for (const auto& action : kActions) {
    if (action.kind == kind) return action.code;
  }
  throw std::logic_error("an action of no kind");
}

std::optional<ActionKind> actionCoded(std::uint8_t code) {
  for (const auto& action : kActions) {
    if (action.code == code) return action.kind;
  }
  return std::nullopt;
}

std::string_view checkWord(CheckKind kind) {
  for (const auto& check : kChecks) {
    if (check.kind == kind) return check.word;
  }
  throw std::logic_error("a check of no kind");
}

std::optional<CheckKind> checkNamed(std::string_view word) {
  for (const auto& check : kChecks) {
    if (check.word == word) return check.kind;
  }
  return std::nullopt;
}

std::uint8_t checkCode(CheckKind kind) {
  for (const auto& check : kChecks) {
    if (check.kind == kind) return check.code;
  }
  throw std::logic_error("a check of no kind");
}

std::optional<CheckKind> checkCoded(std::uint8_t code) {
  for (const auto& check : kChecks) {
    if (check.code == code) return check.kind;
  }
  return std::nullopt;
}

bool isVersionWord(std::string_view word) {
  const auto alnum = [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  };
  // The first character must be a letter or a digit, so "-x" and ".1" fail; "1.2.3+build_4" passes
  // if it fits within kMostVersionBytes.
  if (word.empty() || word.size() > kMostVersionBytes || !alnum(word[0])) return false;
  return std::all_of(word.begin(), word.end(), [&alnum](char c) {
    return alnum(c) || c == '.' || c == '+' || c == '~' || c == '_' || c == '-';
  });
}

// Fills the word from the right, one nibble per digit. Value 0x1234 with 8 digits gives
// "00001234", and bits above 4 * digits are dropped, so 0x12345 with 4 digits gives "2345".
std::string hexWord(std::uint64_t value, int digits) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string word(static_cast<std::size_t>(digits), '0');
  for (int i = digits - 1; i >= 0; --i) {
    word[static_cast<std::size_t>(i)] = kDigits[value & 15];
    value >>= 4;
  }
  return word;
}

std::optional<std::uint64_t> hexWordValue(std::string_view word, int digits) {
  // Only lowercase a-f is accepted, as hexWord writes them, so "ABCD" gives none. The 16-digit
  // limit keeps every shift within 64 bits.
  if (word.size() != static_cast<std::size_t>(digits) || digits > 16) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : word) {
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (digit < 0) return std::nullopt;
    value = value << 4 | static_cast<std::uint64_t>(digit);
  }
  return value;
}

// Tries the key's name first, then its plain character, then its two codes.
std::string keyWords(Key key) {
  for (const auto& named : namedKeys()) {
    if (named.key == key) return named.name;
  }
  // A character that shows (no blank, no control), the key that types it:
  // the reader takes it back, a '#' after `key` included.
  const unsigned char c = key.character;
  if (c > ' ' && c < 127 && keyForCharacter(c) == key) return std::string(1, static_cast<char>(c));
  // The last resort: character 224 with scan code 72 writes "224 72", the form keyByCodes reads.
  return std::to_string(key.character) + " " + std::to_string(key.scan);
}

std::optional<Key> keyNamed(std::string_view words) {
  if (words.size() == 1) {
    // A single character is looked up as a typed character first; if no key types it, it still
    // goes on to keyForName.
    if (const auto key = keyForCharacter(static_cast<unsigned char>(words[0]))) return key;
  }
  return keyForName(words);
}

std::optional<Key> keyByCodes(std::string_view words) {
  words = trimmed(words);
  const auto blank = words.find_first_of(" \t");
  if (blank == std::string_view::npos) return std::nullopt;
  const auto character = byteValue(words.substr(0, blank));
  // Trimming the second part lets any run of blanks or tabs sit between the codes. A third word
  // leaves a blank in it, so allDigits fails and the result is none.
  const auto scan = byteValue(trimmed(words.substr(blank)));
  if (!character || !scan) return std::nullopt;
  return Key{*character, *scan};
}

std::string_view buttonWord(int button) {
  // Any button other than 1 or 2 gets the left button's word.
  return kButtons[button == 1 || button == 2 ? button : 0];
}

std::optional<int> buttonNamed(std::string_view word) {
  for (int button = 0; button < 3; ++button) {
    if (kButtons[button] == word) return button;
  }
  return std::nullopt;
}

// t / kMillisecond gives the whole milliseconds. For example, t = 1,500,000 gives "1" with
// fraction 500000 and is written "1.5", and t = 2,000,042 is written "2.000042".
std::string scriptTime(Nanos t) {
  std::string text = std::to_string(t / kMillisecond);
  const Nanos fraction = t % kMillisecond;
  if (fraction == 0) return text;
  std::string decimals = std::to_string(fraction);
  // Left-pads the fraction to six digits so each digit keeps its place (42 becomes "000042")
  // before the trailing zeros are cut.
  decimals.insert(0, 6 - decimals.size(), '0');
  while (decimals.back() == '0') decimals.pop_back();
  return text + "." + decimals;
}

std::optional<Nanos> scriptMilliseconds(std::string_view s) {
  const auto point = s.find('.');
  std::string_view decimals;
  if (point != std::string_view::npos) {
    decimals = s.substr(point + 1);
    s = s.substr(0, point);
    // A point needs one to six digits after it, so "3." and "3.1234567" give none.
    if (decimals.empty() || decimals.size() > 6 || !allDigits(decimals)) return std::nullopt;
  }
  if (s.empty() || !allDigits(s)) return std::nullopt;
  const auto ms = number(s);
  if (!ms || *ms > kLatestMillisecond) return std::nullopt;
  Nanos fraction = 0;
  // Pads the decimals to six places, so "1.5" gives fraction 500000 and a result of 1,500,000.
  for (std::size_t i = 0; i < 6; ++i) {
    fraction = fraction * 10 + (i < decimals.size() ? decimals[i] - '0' : 0);
  }
  // kLatestMillisecond is accepted only with a zero fraction: "1000000000000.000" passes, but
  // "1000000000000.5" does not.
  if (*ms == kLatestMillisecond && fraction != 0) return std::nullopt;
  return *ms * kMillisecond + fraction;
}

std::string inputWords(const Action& a) {
  std::string words(actionWord(a.kind));
  switch (a.kind) {
    case ActionKind::Key:
      return words + " " + keyWords(a.key);
    case ActionKind::Mouse:
      return words + " " + std::to_string(a.x) + " " + std::to_string(a.y);
    case ActionKind::Click:
    case ActionKind::Press:
    case ActionKind::Release:
      // The left button (0) adds no word, so a left click is written as plain "click".
      if (a.button != 0) words += " " + std::string(buttonWord(a.button));
      return words;
    case ActionKind::Quit:
      return words;
    default:
      throw std::logic_error("no input: a " + words + " action");
  }
}

}  // namespace host::sim
