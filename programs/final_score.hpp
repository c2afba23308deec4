// The score and level of the last game played, as recordings and replays
// report them. The game clears both before it asks whether to play again, so
// the state at the program's end would read 0 after every whole game.
#pragma once

namespace programs {

class FinalScore {
 public:
  // Follows the game of the program about to run, at every wait.
  FinalScore();
  ~FinalScore();
  FinalScore(const FinalScore&) = delete;
  FinalScore& operator=(const FinalScore&) = delete;

  // The last game's score and level as they last stood while a game was on;
  // 0 and 0 when no game began.
  long long score() const { return score_; }
  int level() const { return level_; }

 private:
  long long score_ = 0;
  int level_ = 0;
};

}  // namespace programs
