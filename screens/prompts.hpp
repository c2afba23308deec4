// The small modal screens that interrupt or end play: the options menu, the
// pause, the quit prompt and the play-again prompt.
#pragma once

namespace screens {

// O: the list of the game's keys. R returns to the game, Q leaves the program;
// P, S, H and I do what they do in play and bring the menu back.
void showOptionsMenu();
// P: hides the playfield until a key is pressed.
void pauseGame();
// Q: asks before leaving the program.
void askQuit();
// After a finished game: Y clears the grid and returns for a new game at
// level 1 (the caller lays it out); N leaves the program.
void askPlayAgain();

}  // namespace screens
