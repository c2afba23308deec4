// playTone and beep: single tones and the console bell on the tone queue.
#include <cmath>

#include "host/pc/host.hpp"
#include "host/pc/speaker.hpp"
#include "services/errors.hpp"
#include "services/music.hpp"
#include "services/music_timing.hpp"
#include "services/tone_queue.hpp"

namespace services {
namespace {

// Frequencies from 1 to 36 are refused, while 0 queues a silence.
constexpr int kLowestFrequency = 37;
constexpr int kHighestFrequency = 32767;
constexpr double kLongestDuration = 65535.5;  // clock ticks

}  // namespace

void playTone(int frequency, double duration) {
  if (frequency < 0 || (frequency > 0 && frequency < kLowestFrequency)) {
    fail(kIllegalFunctionCall, "playTone");
  }
  if (frequency > kHighestFrequency) fail(kOverflow, "playTone");
  // The negated test also refuses a NaN duration, since every comparison with NaN is false.
  if (!(duration >= 0) || duration >= kLongestDuration) fail(kIllegalFunctionCall, "playTone");
  if (duration == 0) {
    clearToneQueue();
    return;
  }
  const std::int32_t units = toneUnits(duration);
  // Durations too short for one unit queue nothing, not even a silence.
  if (units == 0) return;
  // In the foreground the call waits for earlier tones before queueing its own, then returns while
  // that tone plays.
  if (!musicState.background) waitToneQueueEmpty();
  queueTone(frequency, unitsToTicks(units));
  startToneQueue();
}

void beep() {
  // The bell rings only after every queued entry has ended.
  waitToneQueueEmpty();
  host::speaker::bell();
}

}  // namespace services
