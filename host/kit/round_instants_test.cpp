/*
 * Checks roundestInstant and firstRoundestInstant against one table, each case giving the latest
 * and the earliest instant with the most zeros at the end.
 */
#include "host/kit/round_instants.hpp"

#include <gtest/gtest.h>

namespace host {
namespace {

TEST(RoundInstants, TheRoundestBetweenTwoInstantsIsTheLatestOrTheFirstWithTheMostZeros) {
  const struct {
    // From 1 to 20, tens are roundest: 20 is the latest and 10 the first. With from after to, 9 to
    // 8, each falls back, to 8 and 9.
    Nanos from, to, latest, first;
  } cases[] = {
      {1, 20, 20, 10},
      {1'234'567'001, 1'234'567'891, 1'234'567'800, 1'234'567'100},
      {54'925'402, 109'850'804, 100'000'000, 100'000'000},
      {1, 3'456'000'000, 3'000'000'000, 1'000'000'000},
      {0, 999, 0, 0},
      {7, 7, 7, 7},
      {9, 8, 8, 9},                                  // nothing between: the one that stands
      {5'000'000, 5'999'999, 5'000'000, 5'000'000},  // a whole millisecond stays
  };
  for (const auto& c : cases) {
    EXPECT_EQ(roundestInstant(c.from, c.to), c.latest) << c.from << " to " << c.to;
    EXPECT_EQ(firstRoundestInstant(c.from, c.to), c.first) << c.from << " to " << c.to;
  }
}

}  // namespace
}  // namespace host
