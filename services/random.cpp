#include "services/random.hpp"

#include <bit>

namespace services {

RandomState randomState;

namespace {
constexpr std::uint32_t kSeedMask = 0xFFFFFF;  // the seed is 24 bits wide
}

void randomReseed(double x) {
  const auto bits = std::bit_cast<std::uint64_t>(x);
  const auto high = static_cast<std::uint32_t>(bits >> 48) & 0xFFFF;
  const auto next = static_cast<std::uint32_t>(bits >> 32) & 0xFFFF;
  randomState.seed = ((high ^ next) << 8) | (randomState.seed & 0xFF);
}

float randomDraw() {
  randomState.seed = (randomState.seed * 16598013u + 12820163u) & kSeedMask;
  return static_cast<float>(randomState.seed) / 16777216.0f;
}

}  // namespace services
