#include "host/pc/speaker.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/simulate.hpp"

namespace host::speaker {
namespace {

using sim::simulate;

TEST(Speaker, MusicTicksLastExactlyTheirTimerPeriods) {
  EXPECT_EQ(ticksToNanos(1193182), 2048 * kSecond);
  EXPECT_EQ(ticksToNanos(1), 1716419);  // 2048 / 1193182 s, rounded
  // Long runs keep no rounding error: a day of ticks to the nanosecond.
  const std::uint64_t day = 86400ull * 1193182 / 2048;
  EXPECT_NEAR(static_cast<double>(ticksToNanos(day)), day * 2048.0 / 1193182 * 1e9, 1.0);
}

TEST(Speaker, EntriesWaitForStartThenPlayBackToBack) {
  simulate([] {
    add({440, 100});
    add({0, 50});
    EXPECT_FALSE(playing());
    EXPECT_EQ(length(), 2u);
    sleepUntil(kSecond);  // nothing plays before start
    EXPECT_EQ(length(), 2u);
    start();
    EXPECT_EQ(currentEnd(), kSecond + ticksToNanos(100));
    EXPECT_EQ(queueEnd(), kSecond + ticksToNanos(150));
    // Added while playing: at the end, with no gap.
    add({880, 30});
    EXPECT_EQ(queueEnd(), kSecond + ticksToNanos(180));
    sleepUntil(kSecond + ticksToNanos(100));
    EXPECT_EQ(length(), 2u);
    EXPECT_EQ(currentEnd(), kSecond + ticksToNanos(150));
    sleepUntil(queueEnd());
    EXPECT_FALSE(playing());
    EXPECT_EQ(length(), 0u);
    EXPECT_EQ(currentEnd(), kForever);
    // Once run empty, the next entry waits for a start of its own.
    add({220, 10});
    EXPECT_FALSE(playing());
    sleepUntil(2 * kSecond);
    start();
    EXPECT_EQ(queueEnd(), 2 * kSecond + ticksToNanos(10));
  });
}

TEST(Speaker, TonesReportListsTheEntriesStartedSoFar) {
  simulate([] {
    add({65, 105});
    add({0, 15});
    add({73, 105});
    start();
    bell();
    EXPECT_EQ(tonesReport(), "0 65 105\n");
    sleepUntil(queueEnd());
    EXPECT_EQ(tonesReport(), "0 65 105\n180 0 15\n205 73 105\n386 bell 73\n");
  });
}

TEST(Speaker, StopSilencesAtOnceAndForgetsWhatNeverSounded) {
  simulate([] {
    add({500, 1000});
    add({600, 1000});
    start();
    sleepUntil(kSecond);
    stop();
    EXPECT_FALSE(playing());
    EXPECT_EQ(length(), 0u);
    sleepUntil(10 * kSecond);
    EXPECT_EQ(tonesReport(), "0 500 1000\n");
  });
}

TEST(Speaker, EveryProgramStartsSilentWithAnEmptyRecord) {
  simulate([] {
    add({500, 1000});
    start();
  });
  simulate([] {
    EXPECT_FALSE(playing());
    EXPECT_EQ(tonesReport(), "");
  });
}

// A run keeps a record of its tones only for a script that asks for them,
// so that a long recording replayed costs no memory for them; and a record
// that would pass its limit makes the `tones` output an error, not a report
// that leaves entries out.
TEST(Speaker, ARunRecordsItsTonesOnlyWhenItsScriptAsksAndWithinALimit) {
  const auto dir = std::filesystem::path(PELKARONDE_BINARY_DIR) / "test-output" / "tone-record";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const auto playing = [](std::size_t entries) {
    return [entries] {
      for (std::size_t i = 0; i < entries; ++i) add({500, 1});
      start();
      sleepUntil(kForever);
    };
  };
  std::string kept = "not run";
  sim::run(sim::parseScript("end 1000", dir), [&kept] {
    for (int i = 0; i < 3; ++i) add({500, 1});
    start();
    sleepUntil(kSecond / 2);
    kept = tonesReport();
  });
  EXPECT_EQ(kept, "");

  auto outcome = sim::run(sim::parseScript("at 1000 tones three.txt\nend 1000", dir), playing(3));
  EXPECT_EQ(outcome.error, "");
  std::ifstream in(dir / "three.txt");
  std::stringstream three;
  three << in.rdbuf();
  EXPECT_EQ(three.str(), "0 500 1\n1 500 1\n3 500 1\n");

  outcome = sim::run(sim::parseScript("at 2000000 tones all.txt\nend 2000000", dir),
                     playing(kMostRecordedTones + 1));
  EXPECT_EQ(outcome.exitCode, 1);
  EXPECT_EQ(outcome.error, "script line 1: more than " + std::to_string(kMostRecordedTones) +
                               " speaker entries to report");
  EXPECT_FALSE(std::filesystem::exists(dir / "all.txt"));
}

TEST(Speaker, AudioOutputGetsTheEntriesInOrderAndHearsOfStops) {
  simulate([] {
    Scheduled s;
    std::uint64_t generation = 0;
    add({100, 5});
    start();
    EXPECT_FALSE(takeForAudio(s, generation));  // not connected: nothing kept for it
    connectAudio(true);
    add({200, 6});
    add({300, 7});
    ASSERT_TRUE(takeForAudio(s, generation));
    EXPECT_EQ(s.entry, (Entry{200, 6}));
    EXPECT_EQ(s.start, ticksToNanos(5));
    EXPECT_EQ(s.end, ticksToNanos(11));
    const std::uint64_t before = generation;
    stop();
    EXPECT_FALSE(takeForAudio(s, generation));  // the 300 Hz entry was cut off
    EXPECT_NE(generation, before);
    EXPECT_EQ(audioGeneration(), generation);
  });
}

}  // namespace
}  // namespace host::speaker
