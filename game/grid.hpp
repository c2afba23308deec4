// The grid's geometry: 12 columns by 8 rows of cells 25 x 21 pixels, the
// first cell's top left pixel at (15, 5) of the graphics screen.
#pragma once

namespace game::grid {

constexpr int kColumns = 12;
constexpr int kRows = 8;
constexpr int kCellWidth = 25;
constexpr int kCellHeight = 21;

// Top left pixel of cell column 1..12 (13: just right of the grid).
constexpr int cellLeft(int column) {
  return 15 + kCellWidth * (column - 1);
}
// Top pixel row of cell row 1..8 (9: just below the grid).
constexpr int cellTop(int row) {
  return 5 + kCellHeight * (row - 1);
}

}  // namespace game::grid
