// The liquid's way over the screen, step by step, as the game moves it: the
// head is a 3 x 3 dot, each step probes single pixels for colour 0 and moves
// one pixel, or jumps three pixels over liquid laid across its way. Used to
// prove that the pieces of the picture carry the liquid as they should.
#pragma once

namespace picture {

struct Liquid {
  int x = 0, y = 0;   // top-left pixel of the head's dot
  int direction = 0;  // 1 up, 2 right, 3 down, 4 left
  int steps = 0;      // one-pixel moves
  int crosses = 0;    // jumps over liquid
  bool ended = false;
};

// Puts the first dot at the centre of the start piece in the cell at (x, y).
Liquid startLiquid(int cellX, int cellY, int outlet);

// One step of the liquid; sets ended when it finds no way on.
void stepLiquid(Liquid& liquid);

// Steps until the liquid ends, at most `limit` steps; returns the steps made.
int runLiquid(Liquid& liquid, int limit);

}  // namespace picture
