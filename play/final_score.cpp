#include "play/final_score.hpp"

#include "game/state.hpp"
#include "services/game_over.hpp"

namespace play {

FinalScore::FinalScore()
    : gameOver_(services::onGameOver([this](const services::GameOver& over) {
        score_ = over.score;
        level_ = over.level;
      })) {}

// Between games the level reads 0; during one, the game's own figures.
long long FinalScore::score() const {
  return game::level > 0 ? static_cast<long long>(game::score) : score_;
}

int FinalScore::level() const {
  return game::level > 0 ? static_cast<int>(game::level) : level_;
}

}  // namespace play
