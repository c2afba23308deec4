// One whole run of the program: start-up, a level won by laying pipes, a
// level lost, the table entry, the play-again prompt and the exit screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/grid.hpp"
#include "tests/support/screen_scripts.hpp"

namespace {

using namespace screens_scripts;

const std::string kStart = "start 12:00:40.00\nat 0 key n\n";

// Straight pieces that carry the liquid on in the start piece's direction:
// the cross, and the straight pipe of that axis (1 across, 2 upright).
bool carriesStraightOn(long long kind, long long direction) {
  const bool across = direction == 2 || direction == 4;
  return kind == 3 || kind == (across ? 1 : 2);
}

// The clicks that lay `cells` straight pieces in a row in front of the start
// piece: a piece that does not fit is laid and then replaced in the same cell.
std::string layStraightRow(const std::string& state, int cells, int from, int every) {
  const long long col = play::number(state, "startCol"), row = play::number(state, "startRow");
  const long long dir = play::number(state, "startDir");
  const std::vector<long long> queue = play::numbers(state, "pieceQueue");
  const int dc = dir == 2 ? 1 : dir == 4 ? -1 : 0, dr = dir == 3 ? 1 : dir == 1 ? -1 : 0;
  std::string script;
  int t = from;
  std::size_t next = 1;
  for (int i = 1; i <= cells; ++i) {
    const long long c = col + dc * i, r = row + dr * i;
    EXPECT_TRUE(c >= 1 && c <= game::grid::kColumns && r >= 1 && r <= game::grid::kRows)
        << "no room for the row";
    const int x = 2 * game::grid::cellLeft(static_cast<int>(c)) + 20;
    const int y = game::grid::cellTop(static_cast<int>(r)) + 10;
    for (;;) {
      const bool fits = carriesStraightOn(queue.at(next++), dir);
      script += at(t, "mouse " + std::to_string(x) + " " + std::to_string(y));
      script += at(t + 50, "click");
      t += every;
      if (fits) break;
    }
  }
  EXPECT_LT(t, 22000) << "the row is not laid before the liquid starts";
  return script;
}

TEST(WholeGame, WonLevelLostLevelTableAndExit) {
  const auto dir = play::gameDirectory("whole_game");
  // A first run shows the level: where the start piece points and the queue.
  runOk(dir, kStart + at(7000, "state level1.json"));
  const std::string level1 = play::readFile(dir / "level1.json");

  const std::string script =
      kStart + layStraightRow(level1, 4, 5500, 1500) + at(23000, "state countdown_over.json") +
      at(55000, "state level2.json") + at(90000, "type win") + at(92000, "shot table.png") +
      at(92100, "key x") + at(94000, "state prompt.json") + at(94100, "key n") +
      at(96000, "text exit.txt") + at(96100, "key x") + "end 100000\n";
  const play::Run run = runOk(dir, script);
  EXPECT_NE(run.output.find("program ended with status 0"), std::string::npos) << run.output;

  const std::string level2 = play::readFile(dir / "level2.json");
  ASSERT_EQ(play::number(level2, "level"), 2) << "level 1 was not won";
  const long long scoreAfterLevel1 = play::number(level2, "score");
  EXPECT_GE(scoreAfterLevel1, 210);

  // The result of level 2 heads the new table.
  const std::string table = play::readFile(dir / "PELKAR.HSC");
  const std::string first = table.substr(0, table.find("\r\n"));
  EXPECT_EQ(first.substr(0, 4), "WIN,");
  EXPECT_GE(std::stoll(first.substr(4)), scoreAfterLevel1);
  EXPECT_EQ(first.substr(first.rfind(',')), ",2");
  // The runner reports the game's result, though the prompt has cleared it.
  const std::string result = first.substr(4, first.rfind(',') - 4);
  EXPECT_NE(run.output.find("final score: " + result + " level 2\n"), std::string::npos)
      << run.output;
  std::string fourDefaults;
  for (int k = 0; k < 4; ++k) fourDefaults += kDefaultLine + "\r\n";
  EXPECT_EQ(table.substr(table.find("\r\n") + 2), fourDefaults);

  EXPECT_EQ(play::number(play::readFile(dir / "prompt.json"), "score"), 0);
  const std::string exitScreen = play::readFile(dir / "exit.txt");
  EXPECT_NE(textRow(exitScreen, 4).find("PELKARONDE"), std::string::npos);
  EXPECT_NE(textRow(exitScreen, 24).find("Press any key"), std::string::npos);
}

}  // namespace
