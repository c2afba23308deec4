// The countdown bar and the liquid.
#pragma once

namespace game {

// Drains one block of the countdown bar once a second has passed.
void tickCountdown();
// Redraws the score and moves the liquid's head by one pixel (or a jump).
void stepFlow();

}  // namespace game
