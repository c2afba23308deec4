// Start-up and the play loop.
#pragma once

namespace game {

// Program entry: start-up, then level after level until the program ends.
void startGame();
// Runs the current level until the liquid has ended.
void playLoop();

}  // namespace game
