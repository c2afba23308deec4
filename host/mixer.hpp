// Turns the speaker's entries into samples: a square wave at the pitch the
// PC's timer makes (divisor floor(1193180 / frequency)), band-limited so high
// notes do not alias, each entry exactly as long as its music ticks, entries
// joined without gaps, and short fades where the sound starts or stops so
// that nothing clicks. It runs where the front end makes its sound (the
// window's audio thread, the page's audio callback) and knows nothing of either.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>

#include "host/speaker.hpp"

namespace host {

class Mixer {
 public:
  static constexpr float kAmplitude = 0.3f;
  // Half the width of a band-limited step, in samples: the output comes
  // this much later than the square it follows.
  static constexpr int kStepHalfWidth = 32;
  // Entries that should have ended this long ago are skipped, so the sound
  // catches up with host time after the audio output fell behind.
  static constexpr Nanos kMostLag = 200 * kMillisecond;

  // clock: host time, to notice lagging; none to never skip.
  explicit Mixer(int sampleRate, std::function<Nanos()> clock = {});

  // Fills frames mono samples.
  void render(float* out, int frames);

  // The loudness of everything played, 0 to 1 (1 plays at kAmplitude); set
  // from any thread. The sound glides to a new level within a few
  // milliseconds, so a change, a mute too, never clicks.
  void setLevel(float level) { wantedLevel_.store(level); }
  // The level reached by the last render.
  float level() const { return reachedLevel_.load(); }
  // True once the last render made nothing but silence and nothing is left
  // to play: the device may then stop asking until the next entry comes.
  bool silent() const { return silent_.load(); }

  int sampleRate() const { return rate_; }
  // Samples an entry of that many ticks ends after the start of its run.
  std::int64_t samplesForTicks(std::uint64_t ticks) const;

 private:
  bool takeNext(bool continuing);
  void begin(const speaker::Entry& entry);
  void oscillate();
  void addStep(double fraction, float height);
  float next();

  static constexpr int kRing = 128;  // at least 2 * kStepHalfWidth + 1, a power of two

  int rate_;
  std::function<Nanos()> clock_;
  std::uint64_t generation_ = 0;
  float rampStep_;

  // Where the entries are: a run is a stretch of entries played back to back.
  bool active_ = false;
  std::int64_t sample_ = 0;     // samples made so far
  std::int64_t runStart_ = 0;   // the sample at which the run began
  std::uint64_t runTicks_ = 0;  // ticks of the run up to the end of the entry playing
  std::int64_t entryEnd_ = 0;

  // The square: phase in cycles, +1 in its first half and -1 in its second.
  bool sounding_ = false;
  double phase_ = 0;
  double increment_ = 0;
  float sign_ = 1;
  float gain_ = 0;

  std::array<float, kRing> ring_{};  // output still being added to
  std::int64_t quietSince_ = 0;      // the first sample of the silence now going on

  std::atomic<float> wantedLevel_{1};
  std::atomic<float> reachedLevel_{1};
  float level_ = 1;  // the loudness now, gliding towards wantedLevel_
  float levelStep_;
  std::atomic<bool> silent_{true};
};

}  // namespace host
