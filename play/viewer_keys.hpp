// The replay viewer's keys: what each does to the film, the line the help
// gives it and the page's film bar button that sends it. One table, read by
// the viewer, by --help and by the page.
#pragma once

#include <optional>

#include "host/kit/key_events.hpp"
#include "host/kit/key_help.hpp"
#include "host/kit/stage.hpp"

namespace play {

enum class FilmKey { pause, on, back, faster, slower, nextLevel, previousLevel, start, end, close };

struct ViewerKey {
  const char* name;  // as the help names it
  host::KeyName key;
  char typed;  // for a key that has no name but types this (Space, Q)
  FilmKey does;
  const char* button;  // the label of the page's film bar button; "" for none
  const char* says;    // what the button does, for its title and a screen reader
};

// In the order of the page's film bar.
inline constexpr ViewerKey kViewerKeys[] = {
    {"Page Up", host::KeyName::pageUp, 0, FilmKey::previousLevel, "Level -", "Previous level"},
    {"Left", host::KeyName::left, 0, FilmKey::back, "-10 s", "Back 10 seconds"},
    {"Space", host::KeyName::other, ' ', FilmKey::pause, "Pause", "Pause or play"},
    {"Right", host::KeyName::right, 0, FilmKey::on, "+10 s", "On 10 seconds"},
    {"Page Down", host::KeyName::pageDown, 0, FilmKey::nextLevel, "Level +", "Next level"},
    {"Down", host::KeyName::down, 0, FilmKey::slower, "Slower", "Slower"},
    {"Up", host::KeyName::up, 0, FilmKey::faster, "Faster", "Faster"},
    {"Home", host::KeyName::home, 0, FilmKey::start, "Start", "To the start"},
    {"End", host::KeyName::end, 0, FilmKey::end, "End", "To the end"},
    {"Escape", host::KeyName::escape, 0, FilmKey::close, "Close", "Close the replay"},
    {"Q", host::letterKey('q'), 'q', FilmKey::close, "", ""},
};

// The viewer's keys as the help lists them.
inline constexpr host::KeyHelp kViewerKeyHelp[] = {
    {"Space", nullptr, false, "pause, play on"},
    {"Right", "Left", true, "10 s on, back (with Shift: 60 s)"},
    {"Up", "Down", true, "faster, slower: 1/4x to 16x (no sound above 2x)"},
    {"Page Down", "Page Up", true, "the next, the previous level's start"},
    {"Home", "End", true, "the start, the end"},
    {"Escape", "Q", false, "close"},
};

// What a key the stage reports does to the film, if anything.
std::optional<FilmKey> filmKey(const host::StageKey& key);

}  // namespace play
