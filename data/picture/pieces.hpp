// The pieces of the board as the start-up picture holds them: the empty cell,
// the seven pipe kinds, the four start pieces and the lettered game-over tiles.
// Each is a 25 x 21 cell drawn with its top-left pixel at (x, y).
//
// The game finds its way by pixel colours, so the drawings keep to its rules:
// colour 0 only inside the channels (three pixels wide, columns 11-13 upright,
// rows 9-11 across, each reaching the edge it opens on); no colour 1 anywhere
// in a piece, so that no test pixel ever looks wet; never colour 2 at (1, 1),
// which would read as an obstacle.
#pragma once

#include "game/grid.hpp"

namespace picture {

using game::grid::kCellHeight;
using game::grid::kCellWidth;

// Directions, as the game counts them.
constexpr int kUp = 1;
constexpr int kRight = 2;
constexpr int kDown = 3;
constexpr int kLeft = 4;

// The sides a piece opens on.
struct Openings {
  bool up = false;
  bool right = false;
  bool down = false;
  bool left = false;
  bool operator==(const Openings&) const = default;
};

constexpr int kPipeKinds = 7;

// Kind 1 straight across, 2 straight upright, 3 the cross, then the four
// right-angle bends: 4 right-down, 5 down-left, 6 up-right, 7 left-up.
Openings pipeOpenings(int kind);
// A start piece opens on its outlet only.
Openings startOpenings(int outlet);

void drawEmptyCell(int x, int y);
void drawPipe(int x, int y, int kind);
void drawStartPiece(int x, int y, int outlet);
// A tile of the game-over sign: one big letter.
void drawLetterTile(int x, int y, char letter);

}  // namespace picture
