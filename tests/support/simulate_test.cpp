/*
 * Checks that simulate fails a test whenever the body ends otherwise than meant: stopped by the
 * script's end or a run-time error when meant to return, or returning when meant to be stopped.
 * EXPECT_NONFATAL_FAILURE catches each failure and matches its message.
 */
#include "tests/support/simulate.hpp"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace host::sim {
namespace {

TEST(Simulate, ABodyTheScriptStopsFailsTheTest) {
  EXPECT_NONFATAL_FAILURE(simulate([] { sleepUntil(kForever); }, "end 10"),
                          "the body stopped before it returned: end at 10 ms");
}

TEST(Simulate, ABodyARunTimeErrorStopsFailsTheTest) {
  EXPECT_NONFATAL_FAILURE(simulate([] { runtimeError("Overflow", "PELKAR", "here"); }),
                          "Overflow in module PELKAR   at address here");
}

TEST(Simulate, ABodyThatReturnsWhereItWasMeantToStopFailsTheTest) {
  EXPECT_NONFATAL_FAILURE(simulateUntilStopped([] {}), "the body returned");
}

TEST(Simulate, StoppedBodiesTellHowTheRunEnded) {
  EXPECT_EQ(simulateUntilStopped([] { sleepUntil(kForever); }, "end 10").reason, "end");
  EXPECT_EQ(simulateUntilStopped([] { exitProgram(2); }).programStatus, 2);
  // Sleeping until 5 ms returns before the script's end at 10 ms, so the body returns and the run
  // ends at 5 ms.
  EXPECT_EQ(simulate([] { sleepUntil(5 * kMillisecond); }, "end 10").endedAt, 5 * kMillisecond);
}

}  // namespace
}  // namespace host::sim
