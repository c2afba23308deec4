// The end of a game, as the game tells it once its result has gone into the
// table or not: for whoever follows the games (the final score line, the
// kept recordings), so that nobody polls the game or reads its table again.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "host/pc/listeners.hpp"

namespace services {

struct GameOver {
  long long score = 0;
  int level = 0;
  // The row of the table (1 to 5) that the game's result filled; 0 for none.
  int row = 0;
  // The table's rows as they now stand, from the top.
  struct Row {
    std::string initials, score, level;
  };
  std::vector<Row> table;
};

void tellGameOver(const GameOver& over);
[[nodiscard]] host::Subscription onGameOver(std::function<void(const GameOver&)> listener);

}  // namespace services
