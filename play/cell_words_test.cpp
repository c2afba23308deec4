// The cell under the pointer in words, read from the game's own picture.
#include "host/kit/cell_words.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "game/grid.hpp"
#include "host/pc/host.hpp"
#include "host/sim/script.hpp"
#include "host/sim/simulation.hpp"
#include "play/game_grid.hpp"
#include "screens/pelkar.hpp"
#include "tests/support/screen_scripts.hpp"

namespace host {
namespace {

namespace grid = game::grid;

TEST(CellWords, TheCellUnderThePointer) {
  const PointerGrid& grid = play::kGameGrid;
  EXPECT_EQ(cellUnder(grid, {2 * grid.left, grid.top})->column, 1);
  const auto last = cellUnder(
      grid, {2 * (grid.left + 12 * grid.cellWidth) - 1, grid.top + 8 * grid.cellHeight - 1});
  ASSERT_TRUE(last);
  EXPECT_EQ(last->column, 12);
  EXPECT_EQ(last->row, 8);
  EXPECT_FALSE(cellUnder(grid, {2 * grid.left - 1, grid.top}));
  EXPECT_FALSE(cellUnder(grid, {2 * grid.left, grid.top + 8 * grid.cellHeight}));
}

// The two-pipe game: the start piece at column 11, row 6, open to the left,
// two pipes across laid in front of it, then the liquid through them; and
// the queue's next seven pieces laid at columns 5 to 8, the pointer's frame
// left over the last.
TEST(CellWords, WhatTheGameDrewThere) {
  struct Case {
    int at;
    GridCell cell;
    const char* words;
  };
  std::string more;
  for (const auto& [column, row] :
       {std::pair{5, 2}, {5, 3}, {5, 4}, {5, 5}, {6, 5}, {7, 5}, {8, 5}}) {
    more += "at +400 mouse " + std::to_string(2 * (grid::cellLeft(column) + 12)) + " " +
            std::to_string(grid::cellTop(row) + 10) + "\nat +100 click\n";
  }
  const Case cases[] = {
      {7000, {11, 6}, "column 11, row 6: the start, open to the left"},
      {7000, {10, 6}, "column 10, row 6: a pipe across"},
      {7000, {12, 6}, "column 12, row 6: empty"},
      {33000, {10, 6}, "column 10, row 6: a pipe across, the liquid has passed"},
      {12000, {5, 2}, "column 5, row 2: a bend from the top to the right"},
      {12000, {5, 3}, "column 5, row 3: a pipe up and down"},
      {12000, {5, 5}, "column 5, row 5: a bend from the bottom to the left"},
      {12000, {7, 5}, "column 7, row 5: a cross"},
      {12000, {8, 5}, "column 8, row 5: a bend from the top to the left"},
      {12000, {9, 5}, "column 9, row 5: empty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words);
    const auto dir = play::gameDirectory("cell_words");
    const sim::Script script =
        sim::parseScript("dir .\n" + screens_scripts::kTwoPipeGame + (c.at == 12000 ? more : "") +
                             "end " + std::to_string(c.at) + "\n",
                         dir);
    const sim::Outcome outcome = sim::run(script, screens::startPELKAR);
    ASSERT_EQ(outcome.exitCode, 0) << outcome.error;
    EXPECT_EQ(cellWords(machine(), play::kGameGrid, c.cell), c.words);
  }
}

}  // namespace
}  // namespace host
