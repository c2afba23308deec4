#include "services/random.hpp"

#include <cstring>

namespace services {

RandomState randomState;

namespace {
constexpr std::uint32_t kSeedMask = 0xFFFFFF;  // the seed is 24 bits wide
}

void randomReseed(double x) {
  // The double's bytes as they lie in memory (std::bit_cast is not in every
  // standard library that builds the game yet).
  std::uint64_t bits = 0;
  std::memcpy(&bits, &x, sizeof bits);
  const auto high = static_cast<std::uint32_t>(bits >> 48) & 0xFFFF;
  const auto next = static_cast<std::uint32_t>(bits >> 32) & 0xFFFF;
  randomState.seed = ((high ^ next) << 8) | (randomState.seed & 0xFF);
}

float randomDraw() {
  randomState.seed = (randomState.seed * 16598013u + 12820163u) & kSeedMask;
  return static_cast<float>(randomState.seed) / 16777216.0f;
}

}  // namespace services
