/*
 * Program entry: resets the shared game state, then runs the whole game.
 */
#include "game/pelkar.hpp"

#include "game/play_loop.hpp"
#include "game/state.hpp"

namespace game {

void PELKAR() {
  resetState();
  startGame();
}

}  // namespace game
