/*
 * Keeps one listener list, built on first use; tellGameOver passes each game's end to it and
 * onGameOver adds to it.
 */
#include "services/game_over.hpp"

namespace services {
namespace {

host::Listeners<GameOver>& listeners() {
  static host::Listeners<GameOver> all;
  return all;
}

}  // namespace

void tellGameOver(const GameOver& over) {
  listeners().tell(over);
}

host::Subscription onGameOver(std::function<void(const GameOver&)> listener) {
  return listeners().add(std::move(listener));
}

}  // namespace services
