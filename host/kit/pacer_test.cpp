// The pacer on a clock of the test's own: while a recording is replayed, the
// player's input never reaches the machine, only the asking to close does;
// once the recording is done with, the player's input goes in again, at the
// roundest instant of the millisecond from when it was taken.
#include "host/kit/pacer.hpp"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace host
