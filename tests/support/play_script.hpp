// Builds play scripts that lay pipes on the real game: where to click for a
// cell, and which cells to click so that wanted pieces land where wanted,
// taking the pieces in the order the level's queue deals them.
#pragma once

#include <string>
#include <vector>

#include "game/grid.hpp"

namespace playscript {

using game::grid::cellLeft;
using game::grid::cellTop;

// Pipe kinds of the delivered picture.
constexpr int kAcross = 1, kUpright = 2, kCross = 3, kRightDown = 4, kDownLeft = 5, kUpRight = 6,
              kUpLeft = 7;

struct Cell {
  int col = 0, row = 0;
  bool operator==(const Cell&) const = default;
};

// Moves the pointer onto the cell's centre and clicks, at ms.
std::string clickAt(int ms, Cell cell);

struct Want {
  Cell cell;
  int kind = 0;
};

struct Plan {
  std::string script;  // the clicks
  int nextMs = 0;      // time after the last click
  int dumped = 0;      // pieces put into dump cells
  bool complete = false;
};

// Clicks from fromMs on, gapMs apart, through the queue (entries 1..154):
// a piece that a wanted cell still needs goes there, any other into the
// next dump cell. Stops when every wanted cell has its piece or the dump
// cells run out.
Plan lay(const std::vector<long long>& queue, const std::vector<Want>& wanted,
         const std::vector<Cell>& dumps, int fromMs, int gapMs = 400);

// The straight kind that carries the liquid on in a direction (1 up ... 4 left).
int straightFor(int direction);
// The cell next to a cell in a direction.
Cell step(Cell cell, int direction);

}  // namespace playscript
