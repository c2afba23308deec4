// Laying out a level: the piece queue, the start piece, the obstacles, the
// status line and the queue display.
#pragma once

namespace game {

// Lays out a new level; the play loop then runs it.
void startLevel();
// Draws the next four pieces and the frame of the next-piece slot.
void drawQueue();
void placeObstacles();
// Covers every grid cell with the empty cell, column by column.
void clearGrid();

}  // namespace game
