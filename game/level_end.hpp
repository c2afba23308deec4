// The end of a level: dry pipes, the cross bonus, and the pass test.
#pragma once

namespace game {

// Runs the level-end sequence; true when the level is passed and the grid
// is ready for the next one, false when the game is over.
bool endLevel();
void penalizeDryPipes();
void blastDryPipe(int col, int row);
void showScoreWithTune();

}  // namespace game
