/*
 * Checks the clock waits in the simulation, where now() starts at zero: tick waits count changes
 * of the tick count, seconds are 18 ticks, negative counts are read as unsigned, waits across
 * midnight run on, and each scan line costs kScanLine.
 */
#include "devices/clock.hpp"

#include <gtest/gtest.h>

#include "tests/support/simulate.hpp"

namespace devices {
namespace {

using host::kSecond;
using host::now;
using host::tickStart;
using host::sim::simulate;

TEST(Clock, ZeroWaitsReturnAtOnce) {
  simulate([] {
    WAITSEC(0);
    WAITTICK(0);
    WAITSCAN(0);
    EXPECT_EQ(now(), 0);
  });
}

TEST(Clock, TickWaitsCountChangesOfTheCount) {
  simulate([] {
    // From 5 after tick 10, three changes end exactly at tick 13; from 5 before tick 14, a single
    // change ends after only those 5.
    host::sleepUntil(tickStart(10) + 5);  // just after a change
    WAITTICK(3);
    EXPECT_EQ(now(), tickStart(13));
    host::sleepUntil(tickStart(14) - 5);  // just before one
    WAITTICK(1);
    EXPECT_EQ(now(), tickStart(14));
  });
}

TEST(Clock, ASecondIsEighteenTicks) {
  simulate([] {
    host::sleepUntil(tickStart(2) + 100);
    WAITSEC(1);
    EXPECT_EQ(now(), tickStart(20));
    const std::int16_t many = -1;  // taken as 65535
    const auto start = host::tickCount();
    WAITTICK(many);
    EXPECT_EQ(host::tickCount() - start, 65535u);
  });
}

TEST(Clock, WaitsAcrossMidnightAreUndisturbed) {
  simulate(
      [] {
        // Starting half a second before midnight, 36 tick changes carry the clock past hour 0
        // without cutting the wait short.
        WAITSEC(2);
        EXPECT_EQ(now(), tickStart(36));
        EXPECT_EQ(host::timeOfDay().hours, 0);
      },
      "start 23:59:59.50\nend 10000");
}

TEST(Clock, ScanWaitsCostOneLineEach) {
  simulate([] {
    WAITSCAN(157);
    EXPECT_EQ(now(), 157 * host::kScanLine);
    // 157 scan lines come to about a hundredth of a second.
    EXPECT_NEAR(static_cast<double>(now()), kSecond / 100.0, 1e3);
  });
}

}  // namespace
}  // namespace devices
