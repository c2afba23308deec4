// The words of play scripts and recordings: the actions, the keys, the
// buttons and the host instants, each read (script.cpp) and written
// (recorder.cpp) by the same table, so that whatever the writer writes the
// reader takes back to the very same thing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "host/sim/script.hpp"

namespace host::sim {

// The first line of a recording names its format and version; a plain play
// script has no such line. Version 2 added the `made-by` and `check` lines;
// a recording of version 1 has neither, and reads as it always did.
inline constexpr const char* kRecordingFormat = "pelkaronde-recording";
inline constexpr int kRecordingVersion = 2;
inline constexpr int kFirstRecordingVersion = 1;

// The words of the lines that say what made a recording and where its
// replay is checked: `made-by VERSION rules N data HEX8` and
// `check T level L KIND HEX16`.
inline constexpr std::string_view kMadeByWord = "made-by", kRulesWord = "rules", kDataWord = "data",
                                  kCheckWord = "check", kLevelWord = "level";
// The hex digits of a made-by line's data digest and of a check's digest.
inline constexpr int kDataDigits = 8, kCheckDigits = 16;

// The latest time a script may name, about 31 years: far beyond any run, and
// far enough below the largest Nanos that the program's own deadlines, counted
// from it, cannot overflow.
inline constexpr long long kLatestMillisecond = 1'000'000'000'000LL;
inline constexpr Nanos kLatest = kLatestMillisecond * kMillisecond;

// The word an `at` line names an action of this kind by.
std::string_view actionWord(ActionKind kind);
// The kind of action a word names; none for any other word (`type` among
// them: it is no action of its own but a row of `key` actions).
std::optional<ActionKind> actionNamed(std::string_view word);
// The code that stands for a kind of action in a recording's compact form,
// below kActionCodes; and the kind a code stands for, none for another.
inline constexpr int kActionCodes = 64;
std::uint8_t actionCode(ActionKind kind);
std::optional<ActionKind> actionCoded(std::uint8_t code);

// The word of a check's kind ("start", "end", "over"); the kind a word
// names, none for another. The code that stands for a kind in the compact
// form, and the kind a code stands for.
std::string_view checkWord(CheckKind kind);
std::optional<CheckKind> checkNamed(std::string_view word);
std::uint8_t checkCode(CheckKind kind);
std::optional<CheckKind> checkCoded(std::uint8_t code);

// Whether a made-by line may name this version: 1 to kMostVersionBytes
// letters, digits and . + ~ _ -, beginning with a letter or a digit.
bool isVersionWord(std::string_view word);

// A value as exactly `digits` lowercase hex digits (the low 4 * digits
// bits); the value such a word holds, none for any other word.
std::string hexWord(std::uint64_t value, int digits);
std::optional<std::uint64_t> hexWordValue(std::string_view word, int digits);

// How a script names a key: its name, the character it types, or its two
// codes (character, then scan code).
std::string keyWords(Key key);
// The key a name or a character names; none for anything else.
std::optional<Key> keyNamed(std::string_view words);
// The key two codes 0-255 name ("224 72"); none for anything else.
std::optional<Key> keyByCodes(std::string_view words);

// The word of a mouse button after a click, press or release: none for the
// left, "right", "middle".
std::string_view buttonWord(int button);
// The button such a word names (0 left, 1 right, 2 middle); none for
// another word.
std::optional<int> buttonNamed(std::string_view word);

// A host instant as a script writes it: milliseconds, with as many of six
// decimals as it needs.
std::string scriptTime(Nanos t);
// A time as a script names it: milliseconds with up to six decimals (whole
// nanoseconds), from 0 to kLatestMillisecond; none for anything else.
std::optional<Nanos> scriptMilliseconds(std::string_view s);

// What an `at` line says of an input action (key, mouse, click, press,
// release) or a quit, after its time: "key enter", "mouse 3 4",
// "press right". Throws std::logic_error for an action that writes a file:
// its words name a file of the script's.
std::string inputWords(const Action& a);

}  // namespace host::sim
