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
// Before the next level: the grid emptied, the countdown bar full again, and
// a second's wait.
void resetBoard();

}  // namespace game
