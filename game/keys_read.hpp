// The keys each of the game's screens reads, and what they do there: the
// key sets the game waits for are made from these tables, and the front
// ends show a player from them which keys the game reads (the page's strip
// of keys and its help). Letters are read in either case.
#pragma once

#include <span>
#include <string>

namespace game {

struct KeyRead {
  const char* name;  // a capital letter, or the key's name: "Up", "Page Down", "Enter"
  const char* does;
  bool alternative = false;  // another key for what a key before it does
};

struct ScreenKeys {
  const char* screen;
  std::span<const KeyRead> keys;
};

// During play, besides the pointer and its left button.
inline constexpr KeyRead kPlayKeys[] = {
    {"O", "options"},     {"P", "pause"},        {"S", "sound on/off"},
    {"H", "high scores"}, {"I", "instructions"}, {"B", "hides the game behind a DOS prompt"},
    {"Q", "quit"},
};
inline constexpr KeyRead kOptionsMenuKeys[] = {
    {"I", "instructions"}, {"P", "pause"}, {"S", "sound on/off"},
    {"H", "high scores"},  {"Q", "quit"},  {"R", "return to the game"},
};
inline constexpr KeyRead kYesNoKeys[] = {{"Y", "yes"}, {"N", "no"}};
inline constexpr KeyRead kInstructionsKeys[] = {
    {"Up", "a line up"},
    {"Down", "a line down"},
    {"Page Up", "a page up"},
    {"Page Down", "a page down"},
    {"G", "back to the game"},
    {"Ctrl+E", "a line up", true},
    {"Ctrl+X", "a line down", true},
    {"Ctrl+R", "a page up", true},
    {"Ctrl+C", "a page down", true},
};
// Pause, the DOS prompt, the high scores and the last screen go on at any
// key; these are the ones to offer.
inline constexpr KeyRead kAnyKeyKeys[] = {
    {"Space", "goes on"}, {"Enter", "goes on"}, {"Escape", "goes on"}};
inline constexpr KeyRead kInitialsKeys[] = {{"A-Z", "an initial"}, {"Enter", "done"}};

inline constexpr ScreenKeys kScreenKeys[] = {
    {"play", kPlayKeys},       {"options", kOptionsMenuKeys},
    {"yes or no", kYesNoKeys}, {"instructions", kInstructionsKeys},
    {"any key", kAnyKeyKeys},  {"initials", kInitialsKeys},
};

// The letters of `keys`, as a key set the game waits for ("YN").
std::string letterSet(std::span<const KeyRead> keys);

}  // namespace game
