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
// script has no such line.
inline constexpr const char* kRecordingFormat = "pelkaronde-recording";
inline constexpr int kRecordingVersion = 1;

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
