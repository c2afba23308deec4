// What the hall of fame makes of a recording sent to it: it takes games,
// never scores. The recording is played again in the simulation, on a
// scratch copy of the game's data and of the player's files the recording
// carries, and only what the replayed game reached counts. A recording is
// refused, with one line saying why, when it is no recording of a game,
// names no rules or other rules or data than this program's, would play
// for longer than any game, parts ways with its own checks, or holds no
// game that came to its end.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "host/pc/time.hpp"

namespace hall {

// The longest a recording may play: a game of many levels lasts an hour at
// most; what would run longer is refused by its length, before it is played.
inline constexpr host::Nanos kLongestRecording = 4LL * 60 * 60 * host::kSecond;

struct Verdict {
  bool taken = false;
  std::string refusal;  // why not, in one line, when not taken
  // The best game of the recording that came to its end: its score, level
  // and the initials it put in the game's table ("" when its score did not
  // enter the table the recording began with, so the game asked for none).
  long long score = 0;
  int level = 0;
  std::string initials;
  int games = 0;  // the games that came to their end
  // What decides the game, whatever the form and comments of its
  // recording: its start, the player's files and its inputs, as lines.
  // Two recordings of one game have the same.
  std::string game;
};

// The verdict on the recording `bytes` (either form), played on a scratch
// copy of the game's data in `dataFolder`. Never throws for what the bytes
// hold.
Verdict judge(std::string_view bytes, const std::filesystem::path& dataFolder);

}  // namespace hall
