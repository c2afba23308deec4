// Turns the speaker's entries into samples: a square wave at the pitch the
// PC's timer makes (divisor floor(1193180 / frequency)), band-limited so high
// notes do not alias, and short fades where the sound starts or stops so
// that nothing clicks. Every entry sounds from its own start instant on the
// output's sample clock: host time is mapped to samples once and the mapping
// carried forward, so entries that follow each other are joined, a gap stays
// exactly as long as it was in host time and every entry exactly as long as
// its music ticks, however large the blocks the device asks for and however
// late it asks. It runs where the front end makes its sound (the window's
// audio thread, the page's audio callback) and knows nothing of either.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>

#include "host/pc/speaker.hpp"

namespace host {

class Mixer {
 public:
  static constexpr float kAmplitude = 0.3f;
  // Half the width of a band-limited step, in samples: the output comes
  // this much later than the square it follows.
  static constexpr int kStepHalfWidth = 32;
  // The output plays host time this much later than one block the device
  // asks for: an entry that comes a little after the clock passed its
  // instant (the program woke late, or the device asks a little early or
  // late from block to block) still starts at its own instant.
  static constexpr Nanos kSlack = 20 * kMillisecond;
  // When the output has fallen further behind host time than this (the
  // device stalled, or stood still while host time went on), the timeline
  // is shifted once, at the next entry, to play on time again: entries
  // wholly past by then are left out whole, the next one plays whole from
  // the start of the shift.
  static constexpr Nanos kMostLate = 100 * kMillisecond;
  // The other way, a device may take far more samples than it has played:
  // one that fills a large buffer at once when it opens (a sound server may
  // take a third of a second). Entries that come at their instants would
  // then find their samples handed over already. The mixer tells how much the
  // device holds by the wall clock (the samples taken run ahead of it while
  // the device fills) and, while nothing sounds (or the entry taken has not
  // begun), moves the timeline later by as much as that passes what it
  // allows for by more than kSlack. The sound as a whole comes later, for
  // as long as the device holds that much; nothing within a burst is dropped
  // or moved, and a sounding entry or a tune's run of entries never moves.
  // No device holds more than kMostHeld: one that seems to (it asks on and
  // on, faster than it can play) is followed no further.
  static constexpr Nanos kMostHeld = kSecond;
  // A front end lets its sound device rest (and the device's thread with it)
  // once the mixer has been silent this long, until the next entry. Shorter
  // gaps (between a tune's notes, the one-tick waits between the sweeps'
  // tones) keep the device running, so the entries around them keep their
  // spacing exactly; the countdown's ticks, a second apart, do not. An entry
  // after a rest plays whole, with the timeline moved on to it.
  static constexpr Nanos kRestAfter = 100 * kMillisecond;

  // clock: host time, read when entries are taken, to place the timeline
  // and notice lagging; without one the first entry starts at once, and
  // host time is carried forward from there.
  // wall: the wall clock, at the pace the device plays (by default the
  // steady clock, when there is a host clock).
  explicit Mixer(int sampleRate, std::function<Nanos()> clock = {},
                 std::function<Nanos()> wall = {});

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

 private:
  // The sample at which host instant t sounds, on the timeline as it stands.
  std::int64_t sampleAt(Nanos t) const;
  // The host instant that sample `at` plays.
  Nanos hostAt(std::int64_t at) const;
  // Where the next entry sounds, once its start is reached: false when none waits.
  bool takeNext();
  // Moves the timeline later when the device holds more than it allows for.
  void keepBehindTheDevice();
  // How far the samples handed over run ahead of the wall clock, but for a
  // constant: it grows while the device takes more than it plays.
  Nanos lead() const;
  void begin(const speaker::Entry& entry);
  void oscillate();
  void addStep(double fraction, float height);
  float next();

  static constexpr int kRing = 128;  // at least 2 * kStepHalfWidth + 1, a power of two

  int rate_;
  std::function<Nanos()> clock_;
  std::function<Nanos()> wall_;
  std::uint64_t generation_ = 0;
  float rampStep_;

  // The timeline: host instant timeHost_ sounds at sample timeSample_.
  bool placed_ = false;
  Nanos timeHost_ = 0;
  std::int64_t timeSample_ = 0;
  Nanos delay_ = kSlack;  // how much later than host time the output plays
  int largestBlock_ = 0;
  // What the device holds: the samples' lead over the wall clock where the
  // timeline was placed, and how much later than delay_ the timeline plays
  // to allow for what the device holds (kept when it is placed again, as a
  // device that rested fills its buffer again when it opens).
  Nanos placedLead_ = 0;
  Nanos extraDelay_ = 0;

  // The entry taken: it waits for its first sample, then sounds until its end.
  bool active_ = false;
  bool begun_ = false;
  speaker::Entry entry_;
  std::int64_t sample_ = 0;  // samples made so far
  std::int64_t entryStart_ = 0;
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
