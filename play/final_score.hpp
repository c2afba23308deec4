// The score and level of the last game played, as recordings and replays
// report them. The game clears both before it asks whether to play again, so
// the state at the program's end would read 0 after every whole game: the
// result of a game that ended is taken as the game tells its end.
#pragma once

#include "host/pc/listeners.hpp"

namespace play {

class FinalScore {
 public:
  // Follows the games of the program about to run.
  FinalScore();
  FinalScore(const FinalScore&) = delete;
  FinalScore& operator=(const FinalScore&) = delete;

  // The score and level of the game still on, else of the last game that
  // ended; 0 and 0 when no game began.
  long long score() const;
  int level() const;

 private:
  long long score_ = 0;
  int level_ = 0;
  host::Subscription gameOver_;
};

}  // namespace play
