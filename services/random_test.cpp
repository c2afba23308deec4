/*
 * Checks the starting seed and its first draw, how reseeding mixes a double's upper words while
 * keeping the lowest byte, and that every draw moves that byte on.
 */
#include "services/random.hpp"

#include <gtest/gtest.h>

namespace services {
namespace {

TEST(Random, TheFirstDrawFromTheStartingSeed) {
  EXPECT_EQ(RandomState{}.seed, 327680u);
  randomState = RandomState{};
  EXPECT_FLOAT_EQ(randomDraw(), 0.7055475f);
  EXPECT_EQ(randomState.seed, 11837123u);
}

TEST(Random, ReseedingTakesTheDoublesUpperWordsAndKeepsTheLowestByte) {
  randomState.seed = 0xABCDEF;
  randomReseed(0);
  EXPECT_EQ(randomState.seed, 0x0000EFu);
  randomState.seed = 0x123456;
  randomReseed(37);  // 37.0 is 4042 8000 0000 0000 hex
  EXPECT_EQ(randomState.seed, (0x4042u ^ 0x8000u) << 8 | 0x56u);
  randomReseed(-1.5);  // BFF8 0000 ...
  EXPECT_EQ(randomState.seed, 0xBFF800u | 0x56u);
}

TEST(Random, AReseedThenDrawDependsOnlyOnTheNumberAndTheLowestByte) {
  randomState.seed = 0x111122;
  randomReseed(37);
  const float first = randomDraw();
  // The reseed replaces the upper 16 bits, so only the lowest byte of the old seed matters.
  randomState.seed = 0xFFEE22;  // other upper bits, same lowest byte
  randomReseed(37);
  EXPECT_EQ(randomDraw(), first);
  // Done again straight after, the draw has moved the lowest byte on.
  randomReseed(37);
  EXPECT_NE(randomDraw(), first);
}

TEST(Random, NoDrawLeavesTheLowestByteAsItWas) {
  for (std::uint32_t low = 0; low < 256; ++low) {
    randomState.seed = 0x5A5A00 | low;
    const float r = randomDraw();
    // Multiplier and increment are both odd, so the lowest bit flips on every draw and the byte
    // can never stay the same.
    EXPECT_NE(randomState.seed & 0xFF, low);
    EXPECT_GE(r, 0.0f);
    EXPECT_LT(r, 1.0f);
  }
}

}  // namespace
}  // namespace services
