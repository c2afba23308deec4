// The main module PELKAR: the program's entry point.
#pragma once

namespace game {

// Runs the game from start-up to its end.
void PELKAR();

}  // namespace game
