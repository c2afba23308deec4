// The game's random generator: a 24-bit linear congruential seed, drawn in
// single precision and reseeded from a double's upper bits.
#pragma once

#include <cstdint>

namespace services {

struct RandomState {
  std::uint32_t seed = 327680;  // 0 ... 16777215; this value at program start
};
extern RandomState randomState;

// The seed's upper 16 bits become the XOR of the two most significant 16-bit
// words of x's IEEE 754 double pattern; the lowest 8 bits stay.
void randomReseed(double x);
// The next number r, 0 <= r < 1.
float randomDraw();

}  // namespace services
