// The level end's arithmetic, run in the simulation on a prepared board: the
// cross bonus, the score's floor and the pass test.
#include "game/level_end.hpp"

#include <gtest/gtest.h>

#include "game/state.hpp"
#include "services/display.hpp"
#include "tests/support/simulate.hpp"

namespace game {
namespace {

// A board of white cells, with black centres (dry pipes) in the given cells.
void prepareBoard(std::initializer_list<std::pair<int, int>> dryPipes) {
  services::setScreenMode(services::kGraphicsScreen);
  fillGridTables();
  services::drawLine(15, 5, 314, 172, 3, services::kFilledBox);
  services::captureImage(15, 5, 39, 25, emptyCellImage);
  for (auto [col, row] : dryPipes) {
    services::setPixel(cellLeft[col] + 12, cellTop[row] + 10, 0);
  }
  soundOff = 1;
}

TEST(LevelEnd, OnlyTheHighestCrossBonusIsPaid) {
  const int cases[][2] = {{3, 0},     {4, 1000},  {7, 1000}, {8, 3000},
                          {11, 3000}, {12, 5000}, {20, 5000}};
  for (const auto& [count, bonus] : cases) {
    host::sim::simulate([&] {
      prepareBoard({});
      level = 1;
      score = 500;
      levelPoints = 400;
      crosses = static_cast<Int>(count);
      endLevel();
      EXPECT_EQ(score, 500 + bonus) << count;
      EXPECT_EQ(levelPoints, 400 + bonus) << count;
      EXPECT_EQ(crosses, bonus ? 0 : count) << count;
    });
  }
}

TEST(LevelEnd, DryPipesNeverTakeTheScoreBelowZero) {
  host::sim::simulate([] {
    prepareBoard({{2, 3}, {11, 8}});
    level = 1;
    score = 50;
    levelPoints = 50;
    crosses = 0;
    EXPECT_FALSE(endLevel());
    EXPECT_EQ(score, 0);
    EXPECT_EQ(levelPoints, -100);
    // Both cells were blasted back to the empty cell.
    EXPECT_EQ(services::readPixel(cellLeft[2] + 12, cellTop[3] + 10), 3);
    EXPECT_EQ(services::readPixel(cellLeft[11] + 12, cellTop[8] + 10), 3);
  });
}

TEST(LevelEnd, PassTestNeedsBothTargetsAndNoLevelPassesNinetyNine) {
  struct Case {
    int level;
    double points, score;
    bool passed;
  };
  const Case cases[] = {{1, 210, 150, true},     {1, 209, 5000, false},  {1, 5000, 149, false},
                        {10, 300, 1500, true},   {50, 699, 7500, false}, {98, 1180, 14700, true},
                        {99, 100000, 1e6, false}};
  for (const auto& c : cases) {
    host::sim::simulate([&] {
      prepareBoard({});
      level = static_cast<Int>(c.level);
      levelPoints = c.points;
      score = c.score;
      crosses = 0;
      EXPECT_EQ(endLevel(), c.passed) << "level " << c.level << " points " << c.points;
    });
  }
}

}  // namespace
}  // namespace game
