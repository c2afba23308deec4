// The pacer on a clock of the test's own: while a recording is replayed, the
// player's input never reaches the machine, only the asking to close does;
// once the recording is done with, the player's input goes in again, at the
// roundest instant of the millisecond from when it was taken.
#include "host/kit/pacer.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "host/pc/host.hpp"
#include "host/pc/machine.hpp"

namespace host {
namespace {

// A wall clock that is always where host time wants it: nothing to sleep.
class StillClock final : public Pacer::Clock {
 public:
  Nanos reached() override { return reachedAt; }
  void holdBack(Nanos) override {}
  bool away() override { return false; }
  void sleep(Nanos target) override { reachedAt = target; }
  bool takeEvents(bool) override { return false; }
  void showFrame() override {}
  Nanos nextRepeat() override { return kForever; }
  void repeat(Nanos) override {}
  Nanos reachedAt = 0;
};

// A recording with no input left.
class Finished final : public InputSource {
 public:
  Nanos nextAt(Nanos) const override { return kForever; }
  void deliverNext() override {}
};

TEST(Pacer, WhileARecordingIsReplayedOnlyTheAskingToCloseIsTaken) {
  resetMachine();
  StillClock clock;
  Finished recording;
  Pacer pacer(clock, &recording);
  Key n;
  n.character = 'n';
  pacer.take(Input::typed(n));
  pacer.take(Input::pointer(100, 50));
  pacer.take(Input::buttonChange(0, true));
  EXPECT_EQ(pacer.taken(), 0u);
  pacer.take(Input::close());
  EXPECT_EQ(pacer.taken(), 1u);

  Pacer playing(clock, nullptr);
  playing.take(Input::typed(n));
  playing.sleepUntil(10 * kMillisecond, {});
  ASSERT_EQ(machine().keyboard.keys.size(), 1u);
  EXPECT_EQ(machine().keyboard.keys.front().character, 'n');
}

TEST(Pacer, ThePlayersInputGoesInAtTheRoundestInstantOfItsMillisecond) {
  const struct {
    const char* story;
    Nanos taken, deadline;
    int keys;
    Nanos in;
  } cases[] = {
      {"taken between two milliseconds: the next", 1'234'567, 10 * kMillisecond, 1, 2'000'000},
      {"taken on a whole millisecond: then", 5 * kMillisecond, 10 * kMillisecond, 1, 5'000'000},
      {"the wait ends first: the roundest before its end", 1'234'567, 1'500'000, 1, 1'300'000},
      {"two taken together go in together", 1'234'567, 10 * kMillisecond, 2, 2'000'000},
  };
  Key n;
  n.character = 'n';
  for (const auto& c : cases) {
    SCOPED_TRACE(c.story);
    resetMachine();
    StillClock clock;
    Pacer pacer(clock, nullptr);
    pacer.takingAt(c.taken);
    for (int i = 0; i < c.keys; ++i) pacer.take(Input::typed(n));
    Nanos in = -1;
    const auto& keys = machine().keyboard.keys;
    pacer.sleepUntil(c.deadline, [&] {
      if (in < 0 && !keys.empty()) in = pacer.now();
      return keys.size() == static_cast<std::size_t>(c.keys);
    });
    EXPECT_EQ(in, c.in);
    EXPECT_EQ(pacer.now(), c.in);
  }
}

// A wall clock always far ahead, as the simulation's, that says so or not.
class FarAheadClock final : public Pacer::Clock {
 public:
  explicit FarAheadClock(bool saysSo) : saysSo_(saysSo) {}
  Nanos reached() override { return kForever; }
  void holdBack(Nanos) override {}
  bool away() override { return false; }
  void sleep(Nanos) override {}
  bool takeEvents(bool) override { return false; }
  void showFrame() override {}
  Nanos nextRepeat() override { return kForever; }
  void repeat(Nanos) override {}
  bool keepsNoTime() override { return saysSo_; }

 private:
  bool saysSo_;
};

// A recording's inputs at the instants given, each written down with the
// host time it went in at.
class Inputs final : public InputSource {
 public:
  Inputs(std::vector<Nanos> at, const Pacer& pacer) : at_(std::move(at)), pacer_(pacer) {}
  Nanos nextAt(Nanos) const override { return next_ < at_.size() ? at_[next_] : kForever; }
  void deliverNext() override {
    wentIn.push_back(pacer_.now());
    ++next_;
  }
  std::vector<Nanos> wentIn;

 private:
  std::vector<Nanos> at_;
  const Pacer& pacer_;
  std::size_t next_ = 0;
};

TEST(Pacer, AClockThatKeepsNoTimeGivesTheLoopsVeryInstants) {
  // Waits of every kind among inputs: paces of a scan line, one ending on
  // an input's instant, two inputs at one instant, a wait woken by the
  // input it waits for, one with no end, and waits after the last input.
  const std::vector<Nanos> inputs = {kScanLine,        3 * kScanLine,    5 * kMillisecond,
                                     5 * kMillisecond, 9 * kMillisecond, 40 * kMillisecond};
  const auto play = [&inputs](bool saysSo) {
    FarAheadClock clock(saysSo);
    Pacer pacer(clock, nullptr);
    Inputs recording(inputs, pacer);
    pacer.setSource(&recording);
    // After each wait: host time, and how many inputs went in.
    std::vector<std::pair<Nanos, std::size_t>> after;
    // A wait woken by the input it waits for (0: none, ended by its deadline).
    const auto wait = [&](Nanos deadline, std::size_t wakeAt) {
      std::function<bool()> wake;
      if (wakeAt > 0) wake = [&recording, wakeAt] { return recording.wentIn.size() == wakeAt; };
      pacer.sleepUntil(deadline, wake);
      after.emplace_back(pacer.now(), recording.wentIn.size());
    };
    for (int i = 0; i < 5; ++i) wait(pacer.now() + kScanLine, 0);
    wait(5 * kMillisecond, 0);
    wait(kForever, 5);
    wait(kForever, 6);
    wait(pacer.now() + kSecond, 0);
    wait(pacer.now() + kScanLine, 0);
    return std::pair(recording.wentIn, after);
  };
  const auto [wentIn, after] = play(true);
  EXPECT_EQ(wentIn, inputs);
  EXPECT_EQ(after[5], std::pair(5 * kMillisecond, std::size_t{4}));
  EXPECT_EQ(after.back(), std::pair(40 * kMillisecond + kSecond + kScanLine, std::size_t{6}));
  const auto asked = play(false);
  EXPECT_EQ(wentIn, asked.first);
  EXPECT_EQ(after, asked.second);
}

}  // namespace
}  // namespace host
