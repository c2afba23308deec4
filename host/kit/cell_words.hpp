// What a cell of the game's grid shows, in words, for a player who cannot
// see the screen and moves the pointer a cell at a time (the pointer keys,
// a D-pad): read from the picture, as the player's eyes would. A piece's
// channel reaches the middle of each side it opens to; the liquid fills the
// channels it has passed. Nothing of the machine changes.
#pragma once

#include <optional>
#include <string>

#include "host/kit/pointer_grid.hpp"
#include "host/pc/machine.hpp"

namespace host {

struct GridCell {
  int column = 0, row = 0;  // from 1
};

// The cell under a driver position (x 0-639, y 0-199); none off the grid.
std::optional<GridCell> cellUnder(const PointerGrid& grid, Point driver);

// "column 10, row 6: a pipe across, the liquid has passed". Only on the
// graphics screen; "" on the text screen.
std::string cellWords(const Machine& m, const PointerGrid& grid, GridCell cell);

}  // namespace host
