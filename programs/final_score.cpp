#include "programs/final_score.hpp"

#include "game/state.hpp"
#include "host/frontend.hpp"

namespace programs {

FinalScore::FinalScore() {
  host::watchWaits([this] {
    // Between games the level reads 0; the last game's result stays here.
    if (game::level > 0) {
      score_ = static_cast<long long>(game::score);
      level_ = game::level;
    }
  });
}

FinalScore::~FinalScore() {
  host::watchWaits({});
}

}  // namespace programs
