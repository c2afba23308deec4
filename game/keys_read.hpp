// The keys each of the game's screens reads, and what they do there: the
// key sets the game waits for are made from these tables, each screen
// tells the host whose keys it reads (readingKeysOf), and the front ends
// show a player from them which keys matter (the page's strip of keys and
// its help). Letters are read in either case.
#pragma once

#include <span>
#include <string>

namespace game {

struct KeyRead {
  const char* name;  // a capital letter, or the key's name: "Up", "Page Down", "Enter"
  const char* word;  // what it does, in a word or two for a button: "Return"
  const char* does;  // what it does, as the help says it
  // Another key for what a key before it does: read, but not offered.
  bool alternative = false;
};

struct ScreenKeys {
  const char* screen;
  std::span<const KeyRead> keys;
};

// During play, besides the pointer and its left button.
inline constexpr KeyRead kPlayKeys[] = {
    {"O", "Options", "options"},    {"P", "Pause", "pause"},
    {"S", "Sound", "sound on/off"}, {"H", "Scores", "high scores"},
    {"I", "Help", "instructions"},  {"B", "Hide", "hides the game behind a DOS prompt"},
    {"Q", "Quit", "quit"},
};
inline constexpr KeyRead kOptionsMenuKeys[] = {
    {"I", "Help", "instructions"},  {"P", "Pause", "pause"}, {"S", "Sound", "sound on/off"},
    {"H", "Scores", "high scores"}, {"Q", "Quit", "quit"},   {"R", "Return", "return to the game"},
};
inline constexpr KeyRead kYesNoKeys[] = {{"Y", "Yes", "yes"}, {"N", "No", "no"}};
inline constexpr KeyRead kInstructionsKeys[] = {
    {"Up", "Line up", "a line up"},
    {"Down", "Line down", "a line down"},
    {"Page Up", "Page up", "a page up"},
    {"Page Down", "Page down", "a page down"},
    {"G", "Game", "back to the game"},
    {"Ctrl+E", "Line up", "a line up", true},
    {"Ctrl+X", "Line down", "a line down", true},
    {"Ctrl+R", "Page up", "a page up", true},
    {"Ctrl+C", "Page down", "a page down", true},
};
// Pause, the DOS prompt, the high scores and the last screen go on at any
// key; Space is the one offered.
inline constexpr KeyRead kAnyKeyKeys[] = {
    {"Space", "Go on", "goes on"},
    {"Enter", "Go on", "goes on", true},
    {"Escape", "Go on", "goes on", true},
};
inline constexpr KeyRead kInitialsKeys[] = {{"A-Z", "Initial", "an initial"},
                                            {"Enter", "Done", "done"}};

inline constexpr ScreenKeys kPlay{"play", kPlayKeys};
inline constexpr ScreenKeys kOptionsMenu{"options", kOptionsMenuKeys};
inline constexpr ScreenKeys kYesNo{"yes or no", kYesNoKeys};
inline constexpr ScreenKeys kInstructions{"instructions", kInstructionsKeys};
inline constexpr ScreenKeys kAnyKey{"any key", kAnyKeyKeys};
inline constexpr ScreenKeys kInitials{"initials", kInitialsKeys};
inline constexpr ScreenKeys kScreenKeys[] = {kPlay,         kOptionsMenu, kYesNo,
                                             kInstructions, kAnyKey,      kInitials};

// The letters of `keys`, as a key set the game waits for ("YN").
std::string letterSet(std::span<const KeyRead> keys);

// Tells the host that `screen` reads the keys from now on.
void readingKeysOf(const ScreenKeys& screen);

}  // namespace game
