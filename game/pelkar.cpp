#include "game/pelkar.hpp"

#include "game/play_loop.hpp"

namespace game {

void PELKAR() {
  startGame();
}

}  // namespace game
