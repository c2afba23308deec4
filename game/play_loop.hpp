// Start-up, the play loop and the two keys without a screen of their own.
#pragma once

namespace game {

// Program entry: start-up, then level after level until the program ends.
void startGame();
// Runs the current level until the liquid has ended.
void playLoop();
// B: hides the game behind a fake DOS prompt until a key is pressed.
void bossScreen();
// S: sound on or off.
void toggleSound();

}  // namespace game
