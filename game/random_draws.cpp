#include "game/random_draws.hpp"

#include "services/numbers.hpp"
#include "services/random.hpp"
#include "services/time_of_day.hpp"

namespace game {

void reseedFromSeconds() {
  services::randomReseed(services::numberValue(services::timeText().substr(6, 2)));
}

int drawNumber(int n, int k) {
  // The product is formed in single precision, as the draw is.
  return static_cast<int>(services::floorValue(static_cast<float>(n) * services::randomDraw())) + k;
}

}  // namespace game
