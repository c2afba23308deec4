// Play-script pieces shared by the tests of the screens: games that end at a
// known moment with a known score, and readers of what the runs leave.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/play_support.hpp"

namespace screens_scripts {

// A first game whose level 1 is lost by doing nothing: the liquid ends at once
// with a score below 100. Its play-again prompt waits from kIdlePromptAt on.
inline const std::string kIdleGame = "start 12:00:40.00\nat 0 key n\n";
constexpr int kIdlePromptAt = 40000;

// The same start with two straight pipes laid in front of the start piece
// (column 11, row 6, outlet left): the level is lost with kTwoPipeScore,
// which is enough for the table. Its initials entry waits from kEntryAt on.
inline const std::string kTwoPipeGame =
    "start 12:00:40.00\n"
    "at 0 key n\n"
    "at 6000 mouse 500 120\n"
    "at +100 click\n"
    "at +500 mouse 450 120\n"
    "at +100 click\n";
constexpr int kTwoPipeScore = 183;
constexpr int kEntryAt = 40000;

// During the countdown of the first level of these games: the key is read
// a little after a whole second of the clock, so that the clock set back on
// closing a dialog does not move the countdown's next step.
constexpr int kCountdownKeyAt = 9100;

inline std::string at(int ms, const std::string& action) {
  return "at " + std::to_string(ms) + " " + action + "\n";
}

// The text of a row of a `text` dump, columns from..to (1-based).
inline std::string textRow(const std::string& page, int row, int from = 1, int to = 80) {
  std::string line;
  for (int column = from; column <= to; ++column) {
    line += page.at(static_cast<std::size_t>(((row - 1) * 80 + column - 1) * 2));
  }
  return line;
}

inline std::string fiveLines(const std::string& a, const std::string& b, const std::string& c,
                             const std::string& d, const std::string& e) {
  return a + "\r\n" + b + "\r\n" + c + "\r\n" + d + "\r\n" + e + "\r\n";
}

inline const std::string kDefaultLine = "---,0,-";

// Runs the script in the directory and expects a clean end.
inline play::Run runOk(const std::filesystem::path& dir, const std::string& script) {
  play::Run run = play::run(dir, script);
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  return run;
}

}  // namespace screens_scripts
