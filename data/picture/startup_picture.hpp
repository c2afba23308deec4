// The start-up picture PELKAR.SCR: the board with its title panels, the
// game-over sign, the strip of pieces below the board and the countdown bar.
// The game shows it at start-up and cuts every piece picture out of it, so
// each piece lies exactly where the game takes it from.
#pragma once

#include <string>

#include "game/grid.hpp"

namespace picture {

// Top-left pixel of grid cell (column 1..12, row 1..8).
using game::grid::cellLeft;
using game::grid::cellTop;

// The bottom strip: pipe kind 1..7 and the start piece with outlet 1..4.
constexpr int kStripTop = 176;
constexpr int pipeStripLeft(int kind) {
  return 12 + 28 * (kind - 1);
}
constexpr int startStripLeft(int outlet) {
  return 208 + 28 * (outlet - 1);
}

// The game-over sign: tile k (1..8) in cell (k + 2, 7).
constexpr int kSignRow = 7;
constexpr int signColumn(int tile) {
  return tile + 2;
}
constexpr char kSignLetters[] = "GAMEOVER";

// The countdown bar, full.
constexpr int kBarLeft = 3, kBarTop = 36, kBarRight = 7, kBarBottom = 176;

// The two title areas, wiped cell by cell at start-up.
struct CellArea {
  int firstColumn, firstRow, lastColumn, lastRow;
  bool holds(int column, int row) const {
    return column >= firstColumn && column <= lastColumn && row >= firstRow && row <= lastRow;
  }
};
constexpr CellArea kTitleArea{2, 2, 7, 3};
constexpr CellArea kSubtitleArea{5, 5, 11, 6};

// Draws the whole picture on the graphics screen.
void drawStartupPicture();

// Draws the picture in the simulated PC and returns it as the memory-image
// file the game loads: FDh, segment B800h, offset 0, length 16384, the bytes.
std::string startupPictureFile();

}  // namespace picture
