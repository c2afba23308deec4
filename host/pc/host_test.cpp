/*
 * Exercises the host's time, wait, input and program-end services, mostly inside sim::simulate,
 * which runs a body on virtual time so that waits move the clock on instead of sleeping; a second
 * argument gives the play script that sets the starting time of day and delivers keys and clicks.
 * The tests check tick boundaries against the PC timer, the time-of-day offset, the cost of
 * repeated empty polls, scan-line waits, the keyboard buffer's capacity, script-timed input, and
 * how an exit status and a run-time error report come out. One test attaches its own front end
 * directly and detaches it with nullptr afterwards.
 */
#include <gtest/gtest.h>

#include "host/pc/frontend.hpp"
#include "host/pc/host.hpp"
#include "tests/support/simulate.hpp"

namespace host {
namespace {

using sim::simulate;

TEST(HostTime, TickWaitEndsOnTheNextTickBoundary) {
  simulate([] {
    // 1000 ns into tick 5, so the tick wait that follows cannot return at once and must run on to
    // the start of tick 6.
    sleepUntil(tickStart(5) + 1000);  // part-way into tick 5
    ASSERT_EQ(tickCount(), 5u);
    waitTickChange(5);
    EXPECT_EQ(now(), tickStart(6));
    EXPECT_EQ(tickCount(), 6u);
    // The boundaries follow the PC's timer: 65536 / 1193182 s apart.
    EXPECT_EQ(tickStart(1193182), 65536 * kSecond);
  });
}

TEST(HostTime, AnHourOfTickWaitsRunsInVirtualTime) {
  const auto outcome = simulate([] {
    // kPitHz / kTickDivisor ticks make a second, so this is the number of ticks in 3600 s; the
    // loop then waits through each of them in turn.
    const std::uint64_t hour = 3600ull * kPitHz / kTickDivisor;
    for (std::uint64_t i = 0; i < hour; ++i) waitTickChange(tickCount());
    EXPECT_EQ(tickCount(), hour);
    // A lower bound with a second's slack, because the integer division above rounds the tick
    // count down.
    EXPECT_GE(now(), 3599 * kSecond);
  });
  EXPECT_EQ(outcome.exitCode, 0);
}

TEST(HostTime, TimeOfDayStartsFromTheScriptAndSetsOnlyTheOffset) {
  simulate(
      [] {
        auto t = timeOfDay();
        EXPECT_EQ(t.hours, 23);
        EXPECT_EQ(t.minutes, 59);
        EXPECT_EQ(t.seconds, 59);
        EXPECT_EQ(t.hundredths, 95);
        // 23:59:59.95 plus 60 ms is 00:00:00.01: the time of day wraps at midnight.
        sleepUntil(now() + 60 * kMillisecond);  // past midnight
        t = timeOfDay();
        EXPECT_EQ(t.hours, 0);
        EXPECT_EQ(t.seconds, 0);
        EXPECT_EQ(t.hundredths, 1);
        const Nanos before = now();
        setTimeOfDay(12, 34, 56);
        // Setting the time of day leaves host time alone; only the offset moves.
        EXPECT_EQ(now(), before);
        t = timeOfDay();
        EXPECT_EQ(t.hours, 12);
        EXPECT_EQ(t.minutes, 34);
        EXPECT_EQ(t.seconds, 56);
        EXPECT_EQ(t.hundredths, 0);
        // 1.5 s after 12:34:56.00 reads 12:34:57.50.
        sleepUntil(now() + 1500 * kMillisecond);
        EXPECT_EQ(timeOfDay().seconds, 57);
        EXPECT_EQ(timeOfDay().hundredths, 50);
      },
      "start 23:59:59.95\nend 100000");
}

TEST(HostTime, RepeatedEmptyPollAtOneInstantCostsAMillisecond) {
  simulate([] {
    emptyPoll();
    EXPECT_EQ(now(), 0);
    emptyPoll();
    EXPECT_EQ(now(), kMillisecond);
    emptyPoll();
    EXPECT_EQ(now(), 2 * kMillisecond);
    sleepUntil(now() + 10);
    emptyPoll();  // a new instant: free
    EXPECT_EQ(now(), 2 * kMillisecond + 10);
  });
}

// A front end on a clock that always moves on a little, as a real one does.
class CreepingClock final : public FrontEnd {
 public:
  // Every reading moves the clock 1 µs on, so no two polls see exactly the same time; the test
  // expects polls this close together, within the 1 ms that pollInstant returns, to count as one
  // instant.
  Nanos now() override { return t_ += 1000; }
  void sleepUntil(Nanos deadline, const std::function<bool()>&) override {
    ++sleeps;
    // max keeps the clock from going back when the deadline has already passed.
    t_ = std::max(t_, deadline);
  }
  Nanos pollInstant() const override { return kMillisecond; }
  int sleeps = 0;

 private:
  Nanos t_ = 0;
};

TEST(HostTime, TightPollingOnARealClockSleeps) {
  CreepingClock clock;
  attachFrontEnd(&clock);
  // Of the 100 polls the first is free and each of the other 99 sleeps once.
  for (int i = 0; i < 100; ++i) emptyPoll();
  attachFrontEnd(nullptr);
  // Every poll after the first waits a millisecond: no spinning.
  EXPECT_EQ(clock.sleeps, 99);
}

TEST(HostTime, ScanLinesCostHostTime) {
  simulate([] {
    waitScanLines(0);
    EXPECT_EQ(now(), 0);
    // 15700 lines come to about one second, roughly 63.7 µs a line; the tolerance is 0.1 ms.
    waitScanLines(15700);
    EXPECT_NEAR(static_cast<double>(now()), 1e9, 1e5);
  });
}

TEST(HostInput, KeyboardBufferHoldsFifteenKeys) {
  simulate([] {
    // The 20 keys 'a' to 't' go into a 15-key buffer: 'a' to 'o' are kept and the last five are
    // dropped.
    for (int i = 0; i < 20; ++i) typeKey(Key{static_cast<std::uint8_t>('a' + i), 30});
    const auto& keys = machine().keyboard.keys;
    ASSERT_EQ(keys.size(), 15u);
    EXPECT_EQ(keys.front().character, 'a');
    EXPECT_EQ(keys.back().character, 'o');
  });
}

TEST(HostInput, ScriptKeysAndClicksArriveAtTheirTimes) {
  simulate(
      [] {
        auto& m = machine();
        // The limits are set before the script's "mouse 0 700", so that move is held to x 32 and y
        // 171.
        m.mouse.minX = 32;
        m.mouse.maxX = 627;
        m.mouse.minY = 6;
        m.mouse.maxY = 171;
        waitForKey();
        EXPECT_EQ(now(), 250 * kMillisecond);
        EXPECT_EQ(m.keyboard.keys.front(), (Key{'Y', 21}));
        sleepUntil(now() + 500 * kMillisecond);
        ASSERT_EQ(m.keyboard.keys.size(), 4u);  // Y, then "ab" typed 60 ms apart, then up
        EXPECT_EQ(m.keyboard.keys[3], (Key{0, 72}));
        // Two left clicks and one right click in the script give press counts of 2 and 1.
        EXPECT_EQ(m.mouse.presses[0], 2);
        EXPECT_EQ(m.mouse.presses[1], 1);
        EXPECT_EQ(m.mouse.x, 32);  // limited by the driver
        EXPECT_EQ(m.mouse.y, 171);
      },
      "at 250 key Y\nat +10 type ab\nat +200 key up\nat +1 click\nat +1 click\n"
      "at +1 click right\nat +1 mouse 0 700\nend 5000");
}

TEST(HostErrors, RuntimeErrorReportPadsTheModule) {
  const RuntimeError error("Overflow", "STRIP", "numberText");
  // "STRIP" is padded to eight characters with three spaces, and a fourth space separates it from
  // "at".
  EXPECT_EQ(error.report(), "Overflow in module STRIP    at address numberText");
}

TEST(HostErrors, ExitEndsTheProgramWithItsStatus) {
  // The simulation itself ends with code 0, while the 3 given to exitProgram comes back as the
  // program's status.
  const auto outcome = sim::simulateUntilStopped([] { exitProgram(3); });
  EXPECT_EQ(outcome.exitCode, 0);
  EXPECT_EQ(outcome.programStatus, 3);
}

}  // namespace
}  // namespace host
