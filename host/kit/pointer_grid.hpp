// The game's grid as the pointer sees it, for the front ends' pointers that
// move one cell at a time (a controller's D-pad, the pointer keys). The
// front ends know no game: the program hands them the grid at start-up, in
// pixels of the graphics screen (320 x 200), and the moves come out in the
// mouse driver's units (x 0-639, y 0-199).
#pragma once

#include "host/kit/pointer_map.hpp"

namespace host {

struct PointerGrid {
  int left = 0, top = 0;              // the first cell's top left pixel
  int cellWidth = 0, cellHeight = 0;  // in pixels
  int columns = 0, rows = 0;
};

// The driver position at the middle of the cell next to the one under
// `from` (driver units), `columns` across and `rows` down (each -1, 0 or 1).
// A pointer off the grid counts as over its nearest cell; the grid's edge
// keeps the move inside: the pointer then goes to the middle of its own cell.
// A grid without cells leaves the pointer where it is.
Point nextCell(const PointerGrid& grid, Point from, int columns, int rows);

}  // namespace host
