// The help viewer on the text screen, played on the real program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/screen_scripts.hpp"

namespace {

using namespace screens_scripts;

// The help opens from the instructions prompt about 4.6 s into a run.
constexpr int kHelpOpen = 6000;

std::string numberedLines(int count, const std::string& tail = "") {
  std::string file;
  for (int i = 1; i <= count; ++i) {
    file += "LINE " + std::string(i < 10 ? "0" : "") + std::to_string(i) + "\r\n";
  }
  return file + tail;
}

// The first line the window shows (0 when the top row is empty), read from
// a text dump: the interior's rows 2-22 hold lines f .. f + 20 at column 3.
int firstShown(const std::string& page) {
  // Columns 3 to 9 hold exactly the seven characters of a label.
  const std::string row = textRow(page, 2, 3, 9);
  if (row.rfind("LINE ", 0) != 0) return 0;
  return std::stoi(row.substr(5));
}

struct PagingCase {
  int lines;
  std::vector<std::pair<std::string, int>> steps;  // key, first line shown after it
};

// Line counts at the edges of the window. With 30 lines, pgdn goes 1 to 22, then 22 to 10, the
// last full page. With 80 lines, pgup from 60 goes to 39. With 120 lines only 90 are read, so pgdn
// from 85 goes to 90 - 21 + 1 = 70.
TEST(HelpViewer, PagesAndScrollsWithinTheText) {
  const std::vector<PagingCase> cases = {
      {10, {{"down", 1}, {"pgdn", 1}, {"up", 1}, {"pgup", 1}}},
      {21, {{"down", 1}, {"pgdn", 1}, {"ctrl-x", 1}, {"ctrl-c", 1}}},
      {30,
       {{"pgdn", 22},
        {"pgdn", 10},
        {"pgdn", 10},
        {"down", 10},
        {"up", 9},
        {"ctrl-e", 8},
        {"ctrl-x", 9},
        {"down", 10},
        {"pgdn", 10},
        {"pgup", 1},
        {"pgdn", 22},
        {"ctrl-r", 1}}},
      {80,
       {{"pgdn", 22},
        {"pgdn", 43},
        {"pgdn", 64},
        {"pgdn", 60},
        {"pgup", 39},
        {"pgdn", 60},
        {"down", 60},
        {"ctrl-r", 39}}},
      // Only the first 90 lines of a longer file are shown.
      {120, {{"pgdn", 22}, {"pgdn", 43}, {"pgdn", 64}, {"pgdn", 85}, {"pgdn", 70}}},
  };
  for (const PagingCase& c : cases) {
    SCOPED_TRACE(c.lines);
    const auto dir = play::gameDirectory("help_paging_" + std::to_string(c.lines));
    play::writeFile(dir / "PELKAR.HLP", numberedLines(c.lines));
    // Answering y to the start-up question opens the help. Each step's key comes 400 ms after the
    // previous one, and its dump is taken 300 ms after the key.
    std::string script = "at 0 key y\n" + at(kHelpOpen, "text start.txt");
    int t = kHelpOpen;
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      t += 400;
      script += at(t, "key " + c.steps[i].first);
      script += at(t + 300, "text step" + std::to_string(i) + ".txt");
    }
    runOk(dir, script);
    EXPECT_EQ(firstShown(play::readFile(dir / "start.txt")), 1);
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      SCOPED_TRACE(c.steps[i].first + " step " + std::to_string(i));
      const std::string page = play::readFile(dir / ("step" + std::to_string(i) + ".txt"));
      const int f = c.steps[i].second;
      EXPECT_EQ(firstShown(page), f);
      // The last row shows line f + 20, or nothing past the end.
      const int last = f + 20;
      const int shown = std::min(c.lines, 90);
      const std::string lastRow = textRow(page, 22, 3, 9);
      // A row past the end of the text holds seven spaces where a label would be.
      EXPECT_EQ(lastRow, last <= shown ? "LINE " + std::to_string(last) : std::string(7, ' '));
    }
  }
}

TEST(HelpViewer, WindowCutsLongLinesAndShowsItsKeys) {
  const auto dir = play::gameDirectory("help_layout");
  const std::string longLine(100, 'W');
  // The file: an indented line, an empty line, 100 W's, and three trailing empty lines.
  play::writeFile(dir / "PELKAR.HLP", "  indented\r\n\r\n" + longLine + "\r\n\r\n\r\n");
  runOk(dir, "at 0 key y\n" + at(kHelpOpen, "text help.txt") + at(kHelpOpen, "shot help.png") +
                 at(kHelpOpen + 100, "key pgdn") + at(kHelpOpen + 300, "text after.txt"));
  const std::string page = play::readFile(dir / "help.txt");
  // Column 2 is the interior's first column and stays blank. Text starts at column 3 and keeps its
  // leading spaces.
  EXPECT_EQ(textRow(page, 2, 2, 79), " " + std::string("  indented") + std::string(67, ' '));
  EXPECT_EQ(textRow(page, 3, 2, 79), std::string(78, ' '));
  // The 100 W's are cut to 76, and column 79 stays blank.
  EXPECT_EQ(textRow(page, 4, 2, 79), " " + std::string(76, 'W') + " ");
  const std::string keys = "        Arrow Keys to Scroll           <G>o to Game";
  EXPECT_EQ(textRow(page, 25, 10, 9 + static_cast<int>(keys.size())), keys);
  // Text colours inside, window colours on the frame.
  EXPECT_EQ(static_cast<unsigned char>(page.at(((2 - 1) * 80 + 4) * 2 + 1)), 0x17);
  EXPECT_EQ(static_cast<unsigned char>(page.at(((1 - 1) * 80 + 0) * 2 + 1)), 0x71);
  // Trailing empty lines are no lines: nothing scrolls.
  EXPECT_EQ(play::readFile(dir / "after.txt"), page);
}

TEST(HelpViewer, OnlyGLeaves) {
  const auto dir = play::gameDirectory("help_only_g");
  // Esc, Enter, Home, End and n all leave the viewer open, so mode still reads 0. Only the G makes
  // it 1.
  runOk(dir, "at 0 key y\n" + at(kHelpOpen, "key esc") + at(kHelpOpen + 100, "key enter") +
                 at(kHelpOpen + 200, "key home") + at(kHelpOpen + 300, "key end") +
                 at(kHelpOpen + 400, "key n") + at(kHelpOpen + 500, "state still.json") +
                 at(kHelpOpen + 600, "key G") + at(kHelpOpen + 2000, "state back.json"));
  EXPECT_EQ(play::number(play::readFile(dir / "still.json"), "mode"), 0);
  EXPECT_EQ(play::number(play::readFile(dir / "back.json"), "mode"), 1);
}

// Without a readable file, the message stays for four seconds whatever is pressed. The g pressed
// at 5600 ms does not end it early, so mode is still 0 at 8000 ms and 1 at 11000 ms.
TEST(HelpViewer, AMissingOrEmptyFileIsReportedForFourSeconds) {
  for (const bool empty : {false, true}) {
    SCOPED_TRACE(empty ? "empty" : "missing");
    const auto dir = play::gameDirectory(empty ? "help_empty" : "help_missing");
    std::filesystem::remove(dir / "PELKAR.HLP");
    if (empty) play::writeFile(dir / "PELKAR.HLP", "");
    runOk(dir, "at 0 key y\n" + at(5500, "text message.txt") + at(5600, "key g") +
                   at(8000, "state still.json") + at(11000, "state back.json"));
    EXPECT_EQ(textRow(play::readFile(dir / "message.txt"), 10, 20, 58),
              "HELP FILE -> PELKAR.HLP   NOT FOUND....");
    EXPECT_EQ(play::number(play::readFile(dir / "still.json"), "mode"), 0);
    EXPECT_EQ(play::number(play::readFile(dir / "back.json"), "mode"), 1);
  }
}

TEST(HelpViewer, AtStartUpTheClockRunsOnDuringAGameItIsSetBack) {
  // From the instructions prompt: a minute of reading is a minute later.
  const auto startUp = play::gameDirectory("help_clock_start_up");
  // Help opened from the start-up prompt is read with level 0, so the clock is not set back. After
  // 66 s of reading, the level's countdown starts a minute later, at 12:01.
  runOk(startUp,
        "start 12:00:00.00\nat 0 key y\n" + at(66000, "key g") + at(75000, "state level.json"));
  const std::string countdownStart =
      play::text(play::readFile(startUp / "level.json"), "countdownStart");
  EXPECT_EQ(countdownStart.substr(0, 5), "12:01");

  // From the I key in play: the countdown does not move.
  const auto inPlay = play::gameDirectory("help_clock_in_play");
  // During play the clock is set back after the help closes, so a minute in the help leaves the
  // bar's fill unchanged.
  runOk(inPlay, kIdleGame + at(kCountdownKeyAt, "state before.json") +
                    at(kCountdownKeyAt, "key i") + at(kCountdownKeyAt + 60000, "key g") +
                    at(kCountdownKeyAt + 60800, "state after.json"));
  const std::string before = play::readFile(inPlay / "before.json");
  const std::string after = play::readFile(inPlay / "after.json");
  EXPECT_EQ(play::number(before, "barFill"), play::number(after, "barFill"));
  EXPECT_EQ(play::number(after, "flowState"), 0);
}

}  // namespace
