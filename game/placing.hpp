// The cell cursor and the placing of pieces with the mouse.
#pragma once

namespace game {

// Flashes the cursor frame on the cell under the pointer for one clock tick.
void trackCursor();
// A left click: puts the next piece into the cell under the pointer, or refuses.
void placePiece();
// Blasts the dry pipe being replaced in the cell; the liquid moves on meanwhile.
void blastReplacedPiece(int col, int row);

// The mouse's x (half pixels) as a pixel column: halves go to the even neighbour.
int mousePixelX(int mouseX);

}  // namespace game
