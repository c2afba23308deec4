/*
 * Tests playTone and beep against the simulated speaker. Each test body runs in a day-long
 * simulation through `run`. `playedOut` sleeps until the queue's end and returns the speaker's
 * report, one line per entry that has started: its start, its frequency or "bell", and its length
 * in music ticks. The last test runs a whole play script, which writes that report to files at set
 * times.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/pc/speaker.hpp"
#include "services/music.hpp"
#include "services/program.hpp"
#include "services/tone_queue.hpp"
#include "tests/support/simulate.hpp"

namespace services {
namespace {

using host::speaker::ticksToNanos;

std::string run(const std::function<void()>& body,
                host::sim::BodyEnds expected = host::sim::BodyEnds::Returning) {
  return host::sim::simulate(body, host::sim::kWholeDayScript, expected).error;
}

std::string playedOut() {
  host::sleepUntil(host::speaker::queueEnd());
  return host::speaker::tonesReport();
}

TEST(PlayTone, GameLengthsBecomeTheirTicks) {
  struct Case {
    int hz;
    double clockTicks;
    const char* entry;
  };
  // Each case pairs a length in clock ticks with the music ticks it should be queued with; 65535.4
  // lies just below the refused 65535.5.
  const Case cases[] = {{100, 0.1, "0 100 3\n"},  {600, 0.2, "0 600 6\n"},
                        {500, 0.3, "0 500 10\n"}, {200, 0.5, "0 200 16\n"},
                        {500, 0.6, "0 500 19\n"}, {0, 0.6, "0 0 19\n"},
                        {37, 1, "0 37 33\n"},     {32767, 65535.4, "0 32767 65535\n"}};
  for (const Case& c : cases) {
    run([&] {
      musicState.background = true;
      playTone(c.hz, c.clockTicks);
      EXPECT_EQ(host::now(), 0);  // returns without waiting for the tone
      EXPECT_EQ(playedOut(), c.entry) << c.hz << " " << c.clockTicks;
    });
  }
}

TEST(PlayTone, InTheForegroundItFirstWaitsForTheQueue) {
  // The first tone finds the queue empty and is queued at once. The second waits until the first
  // ends, 3 music ticks later.
  run([] {
    playTone(100, 0.1);
    EXPECT_EQ(host::now(), 0);
    playTone(200, 0.6);
    EXPECT_EQ(host::now(), ticksToNanos(3));
    EXPECT_EQ(playedOut(), "0 100 3\n5 200 19\n");
  });
}

TEST(PlayTone, InTheBackgroundTonesFollowOneAnother) {
  // After "MB" every tone is queued without waiting, so the five tones follow one another and time
  // stays at 0.
  run([] {
    playMusic("MB");
    for (int hz = 600; hz >= 560; hz -= 10) playTone(hz, 0.2);
    EXPECT_EQ(host::now(), 0);
    EXPECT_EQ(playedOut(), "0 600 6\n10 590 6\n20 580 6\n30 570 6\n41 560 6\n");
  });
}

TEST(PlayTone, NothingQueuedBelowOneUnit) {
  run([] {
    // A length of 0.02 converts to no units, so the queue stays empty.
    playTone(100, 0.02);
    EXPECT_EQ(host::speaker::length(), 0u);
    EXPECT_EQ(playedOut(), "");
  });
}

TEST(PlayTone, ZeroDurationSilencesAndEmptiesTheQueue) {
  // The zero-length tone stops the music 100 ms in, so only the entry already started shows in the
  // report.
  run([] {
    playMusic("MB L1 CDEF");
    host::sleepUntil(100 * host::kMillisecond);
    playTone(440, 0);
    EXPECT_EQ(host::speaker::length(), 0u);
    host::sleepUntil(60 * host::kSecond);
    EXPECT_EQ(host::speaker::tonesReport(), "0 1047 1050\n");
  });
}

TEST(PlayTone, Refusals) {
  struct Case {
    int hz;
    double clockTicks;
    const char* message;
  };
  // 36 and 1 lie below the lowest frequency 37, and 65535.5 is the refused limit itself; only a
  // frequency above 32767 fails with Overflow.
  const Case cases[] = {
      {36, 1, "Illegal function call"},        {1, 1, "Illegal function call"},
      {-1, 1, "Illegal function call"},        {100, -0.1, "Illegal function call"},
      {100, 65535.5, "Illegal function call"}, {32768, 1, "Overflow"}};
  for (const Case& c : cases) {
    EXPECT_EQ(run([&] { playTone(c.hz, c.clockTicks); }, host::sim::BodyEnds::Stopped),
              std::string(c.message) + " in module PELKAR   at address playTone")
        << c.hz << " " << c.clockTicks;
  }
}

TEST(Beep, WaitsForTheQueueThenRingsTheBell) {
  // beep returns when the seven queued entries of 73 ticks each have ended. The bell is the last
  // report line, and a second beep waits out the first bell's 73 ticks.
  run([] {
    playMusic("o0 X" + musicReference("MBL16CDEFGAB"));
    EXPECT_EQ(host::now(), 0);
    beep();
    EXPECT_EQ(host::now(), ticksToNanos(7 * 73));
    const std::string out = playedOut();
    EXPECT_EQ(out.substr(out.rfind('\n', out.size() - 2) + 1), "877 bell 73\n");
    // A second beep waits for the first bell.
    beep();
    EXPECT_EQ(host::now(), ticksToNanos(7 * 73 + 73));
  });
}

// The play-script runner's `tones` output of a program that plays music.
TEST(Tones, RunnerWritesEveryEntryStartedSoFar) {
  const auto dir = std::filesystem::path(PELKARONDE_BINARY_DIR) / "test-output" / "tones";
  std::filesystem::remove_all(dir);  // outputs are new files
  std::filesystem::create_directories(dir);
  // The script writes the report at 300 and at 5000 and ends the run at 6000.
  const auto script =
      host::sim::parseScript("at 300 tones early.txt\nat 5000 tones all.txt\nend 6000\n", dir);
  const auto outcome = host::sim::run(script, [] {
    resetProgramState();
    playMusic("o0 X" + musicReference("MBL10CDCDCDCD"));
    playTone(500, 0.6);
    beep();
    // The body never returns, so it is the script's end that stops the run.
    host::sleepUntil(host::kForever);
  });
  EXPECT_EQ(outcome.exitCode, 0) << outcome.error;
  auto slurp = [](const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  };
  // By the first report only the entries starting at 0, 180 and 205 have started; the next one
  // starts at 386.
  EXPECT_EQ(slurp(dir / "early.txt"), "0 65 105\n180 0 15\n205 73 105\n");
  EXPECT_EQ(slurp(dir / "all.txt"),
            "0 65 105\n180 0 15\n205 73 105\n386 0 15\n411 65 105\n592 0 15\n617 73 105\n"
            "798 0 15\n823 65 105\n1004 0 15\n1029 73 105\n1210 0 15\n1235 65 105\n"
            "1416 0 15\n1441 73 105\n1622 0 15\n1647 500 19\n1680 bell 73\n");
}

}  // namespace
}  // namespace services
