#include "data/picture/liquid_walk.hpp"

#include "services/display.hpp"

namespace picture {
namespace {

struct Probe {
  int probeX, probeY;  // the one-pixel probe, from the head
  int moveX, moveY;
  int jumpX, jumpY;  // the probe three pixels beyond
};

// Probes and moves of directions 1..4; the head's dot is 3 x 3, so the probes
// ahead to the right and below start three pixels on.
constexpr Probe kProbes[5] = {
    {0, 0, 0, 0, 0, 0}, {0, -1, 0, -1, 0, -6}, {3, 0, 1, 0, 6, 0},
    {0, 3, 0, 1, 0, 6}, {-1, 0, -1, 0, -6, 0},
};

void putDot(int x, int y) {
  services::drawLine(x, y, x + 2, y + 2, 1, services::kFilledBox);
}

bool isFree(int x, int y) {
  return services::readPixel(x, y) == 0;
}

bool tryMove(Liquid& liquid, int direction) {
  const Probe& p = kProbes[direction];
  if (!isFree(liquid.x + p.probeX, liquid.y + p.probeY)) return false;
  liquid.x += p.moveX;
  liquid.y += p.moveY;
  liquid.direction = direction;
  ++liquid.steps;
  putDot(liquid.x, liquid.y);
  return true;
}

bool tryJump(Liquid& liquid, int direction) {
  const Probe& p = kProbes[direction];
  if (!isFree(liquid.x + p.jumpX, liquid.y + p.jumpY)) return false;
  liquid.x += 3 * p.moveX;
  liquid.y += 3 * p.moveY;
  liquid.direction = direction;
  ++liquid.crosses;
  putDot(liquid.x, liquid.y);
  return true;
}

}  // namespace

Liquid startLiquid(int cellX, int cellY, int outlet) {
  Liquid liquid{.x = cellX + 11, .y = cellY + 9, .direction = outlet};
  putDot(liquid.x, liquid.y);
  return liquid;
}

void stepLiquid(Liquid& liquid) {
  if (liquid.ended) return;
  // First the way it is going (unless left), then left; then all four in turn.
  if (liquid.direction != 4 && tryMove(liquid, liquid.direction)) return;
  if (tryMove(liquid, 4)) return;
  for (int direction = 1; direction <= 4; ++direction) {
    if (tryMove(liquid, direction)) return;
  }
  // Over liquid lying across the way: straight on, or else to the left.
  if (liquid.direction != 4 && tryJump(liquid, liquid.direction)) return;
  if (tryJump(liquid, 4)) return;
  liquid.ended = true;
}

int runLiquid(Liquid& liquid, int limit) {
  int made = 0;
  while (!liquid.ended && made < limit) {
    stepLiquid(liquid);
    ++made;
  }
  return made;
}

}  // namespace picture
