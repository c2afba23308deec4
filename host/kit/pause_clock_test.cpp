/*
 * Checks PauseClock against wall times given by hand. A pause freezes the reading, and a pause
 * call in the state the clock is already in changes nothing. Time held back lowers the reading in
 * the same way whether it comes from holdBack or from a pause.
 */
#include "host/kit/pause_clock.hpp"

#include <gtest/gtest.h>

namespace host {
namespace {

TEST(PauseClock, StandsStillWhilePausedAndGoesOnWhereItStopped) {
  PauseClock clock;
  EXPECT_EQ(clock.read(100), 100);
  clock.pause(true, 150);
  EXPECT_TRUE(clock.paused());
  EXPECT_EQ(clock.read(400), 150);
  clock.pause(true, 500);  // pausing again changes nothing
  EXPECT_EQ(clock.read(900), 150);
  clock.pause(false, 1000);
  EXPECT_FALSE(clock.paused());
  EXPECT_EQ(clock.read(1000), 150);
  EXPECT_EQ(clock.read(1100), 250);
  clock.pause(false, 1200);  // nor does restarting a running clock
  // The clock was paused from 1000 - 850 = 150 to 1000, so 850 is held: 1300 - 850 = 450.
  EXPECT_EQ(clock.read(1300), 450);
}

TEST(PauseClock, HeldBackItReadsLess) {
  PauseClock clock;
  clock.holdBack(30);
  EXPECT_EQ(clock.read(100), 70);
  clock.pause(true, 100);
  clock.pause(false, 200);
  EXPECT_EQ(clock.read(200), 70);
}

}  // namespace
}  // namespace host
