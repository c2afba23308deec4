// The game's grid as the window's pointers that move a cell at a time see
// it, taken from the grid's own description.
#pragma once

#include "game/grid.hpp"
#include "host/kit/pointer_grid.hpp"

namespace play {

constexpr host::PointerGrid kGameGrid{game::grid::cellLeft(1), game::grid::cellTop(1),
                                      game::grid::kCellWidth,  game::grid::kCellHeight,
                                      game::grid::kColumns,    game::grid::kRows};

}  // namespace play
