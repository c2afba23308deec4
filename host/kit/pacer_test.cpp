// The pacer on a clock of the test's own: while a recording is replayed, the
// player's input never reaches the machine, only the asking to close does;
// once the recording is done with, the player's input goes in again.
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

}  // namespace
}  // namespace host
