/*
 * Sets one pixel at a random spot inside a grid cell, taking the generator's draws in a fixed
 * order: across, then down, then the colour.
 */
#include "game/sparks.hpp"

#include "game/random_draws.hpp"
#include "services/display.hpp"

namespace game {

void spark(int left, int top, int colour) {
  const int dx = drawNumber(22, 1);
  const int dy = drawNumber(18, 1);
  services::setPixel(left + dx, top + dy, colour);
}

void whiteOrCyanSpark(int left, int top) {
  const int dx = drawNumber(22, 1);
  const int dy = drawNumber(18, 1);
  const int k = drawNumber(2, 1);
  services::setPixel(left + dx, top + dy, k == 1 ? services::kWhite : services::kCyan);
}

}  // namespace game
