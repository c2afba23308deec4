#include "host/kit/mixer.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>
#include <vector>

namespace host {
namespace {

constexpr int kOversampling = 256;           // table points a sample
constexpr double kCutoff = 0.45;             // of the sample rate
constexpr double kFadeSeconds = 0.001;       // where sound starts or stops
constexpr double kLevelGlideSeconds = 0.01;  // from silence to full level when the level changes
constexpr std::int64_t kTimerDivisorBase = 1193180;
__extension__ using Wide = __int128;  // samples times nanoseconds per second

// What a band-limited unit step adds to an ideal one, from -W to +W samples
// around the step. The table holds the band-limited step itself, the
// integral of a Blackman-windowed sinc; the ideal step is taken off on reading.
class StepResidual {
 public:
  StepResidual() : table_(2 * kWidth * kOversampling + 1) {
    const int n = static_cast<int>(table_.size());
    std::vector<double> kernel(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
      const double t = static_cast<double>(i - kWidth * kOversampling) / kOversampling;
      const double x = 2 * std::numbers::pi * kCutoff * t;
      const double sinc = t == 0 ? 1.0 : std::sin(x) / x;
      const double w = static_cast<double>(i) / (n - 1);
      const double blackman = 0.42 - 0.5 * std::cos(2 * std::numbers::pi * w) +
                              0.08 * std::cos(4 * std::numbers::pi * w);
      kernel[static_cast<std::size_t>(i)] = sinc * blackman;
    }
    double total = 0;
    for (int i = 1; i < n; ++i) total += (kernel[i - 1] + kernel[i]) / 2;
    double sum = 0;
    for (int i = 0; i < n; ++i) {
      if (i > 0) sum += (kernel[i - 1] + kernel[i]) / 2;
      table_[static_cast<std::size_t>(i)] = static_cast<float>(sum / total);
    }
  }

  // x in samples after the step, -W..W.
  float operator()(double x) const {
    const double at = (x + kWidth) * kOversampling;
    if (at <= 0) return 0;  // before the step: nothing added yet
    const auto i = static_cast<std::size_t>(at);
    if (i + 1 >= table_.size()) return 0;  // long after: the steps agree
    const double f = at - static_cast<double>(i);
    const double smooth = table_[i] + f * (table_[i + 1] - table_[i]);
    return static_cast<float>(smooth - (x >= 0 ? 1.0 : 0.0));
  }

 private:
  static constexpr int kWidth = Mixer::kStepHalfWidth;
  std::vector<float> table_;
};

const StepResidual& residual() {
  static const StepResidual table;
  return table;
}

Nanos steadyNanos() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

Mixer::Mixer(int sampleRate, std::function<Nanos()> clock, std::function<Nanos()> wall)
    : rate_(sampleRate),
      clock_(std::move(clock)),
      wall_(wall || !clock_ ? std::move(wall) : steadyNanos),
      generation_(speaker::audioGeneration()),
      rampStep_(kAmplitude / static_cast<float>(kFadeSeconds * sampleRate)),
      levelStep_(1.0f / static_cast<float>(kLevelGlideSeconds * sampleRate)) {
  residual();  // built here rather than on the first note
}

std::int64_t Mixer::sampleAt(Nanos t) const {
  // To the nearest sample; the same instant always gives the same sample,
  // so an entry that starts where the one before it ends joins it exactly.
  const Wide num = static_cast<Wide>(t - timeHost_) * rate_;
  const Wide half = kSecond / 2;
  const Wide whole = num >= 0 ? (num + half) / kSecond : -((-num + half - 1) / kSecond);
  return timeSample_ + static_cast<std::int64_t>(whole);
}

Nanos Mixer::hostAt(std::int64_t at) const {
  return timeHost_ + static_cast<Nanos>(static_cast<Wide>(at - timeSample_) * kSecond / rate_);
}

bool Mixer::takeNext() {
  speaker::Scheduled s;
  std::uint64_t generation = 0;
  bool looked = false;
  Nanos hostNow = 0;
  while (speaker::takeForAudio(s, generation)) {
    generation_ = generation;
    if (clock_ && !looked) {
      hostNow = clock_();
      looked = true;
    }
    if (!placed_) {
      // The first entry: the timeline starts here, delay_ behind host time,
      // or at the entry itself when there is no host clock to look at.
      timeHost_ = clock_ ? hostNow - delay_ - extraDelay_ : s.start;
      timeSample_ = sample_;
      placed_ = true;
      if (wall_) placedLead_ = lead();
    } else if (clock_) {
      const Nanos late = hostNow - delay_ - extraDelay_ - hostAt(sample_);
      if (late > kMostLate) {
        // Fallen behind (the device stood still while host time went on, or
        // the program was stopped): the timeline is shifted once, to play on
        // time from here.
        timeHost_ = hostNow - delay_ - extraDelay_;
        timeSample_ = sample_;
        if (wall_) placedLead_ = lead();
      }
    }
    std::int64_t start = sampleAt(s.start);
    std::int64_t end = sampleAt(s.end);
    if (end <= sample_) continue;  // wholly past, or of no length: left out whole
    if (start < sample_) {
      // Begun already: the timeline moves on so that it plays whole from here.
      timeSample_ += sample_ - start;
      end += sample_ - start;
      start = sample_;
    }
    entry_ = s.entry;
    entryStart_ = start;
    entryEnd_ = end;
    begun_ = false;
    return true;
  }
  return false;
}

Nanos Mixer::lead() const {
  return static_cast<Nanos>(static_cast<Wide>(sample_) * kSecond / rate_) - wall_();
}

void Mixer::keepBehindTheDevice() {
  if (!wall_ || !placed_ || (active_ && begun_)) return;
  // What the device took beyond what it played since the timeline was
  // placed, past what the timeline already allows for.
  const Nanos more = std::min(lead() - placedLead_, kMostHeld) - extraDelay_;
  if (more <= kSlack) return;
  extraDelay_ += more;
  const auto shift =
      static_cast<std::int64_t>((static_cast<Wide>(more) * rate_ + kSecond - 1) / kSecond);
  timeSample_ += shift;
  if (active_) {
    entryStart_ += shift;
    entryEnd_ += shift;
  }
}

void Mixer::begin(const speaker::Entry& entry) {
  const std::int32_t hz = entry.bell ? speaker::kBellFrequency : entry.frequency;
  if (hz <= 0) {
    sounding_ = false;
    return;
  }
  const std::int64_t divisor = std::max<std::int64_t>(1, kTimerDivisorBase / hz);
  increment_ = static_cast<double>(kPitHz) / static_cast<double>(divisor) / rate_;
  if (gain_ == 0) {  // from silence: the wave starts afresh
    phase_ = 0;
    sign_ = 1;
  }
  sounding_ = true;
}

void Mixer::addStep(double fraction, float height) {
  // The step happens `fraction` of a sample after sample_ - 1.
  const double at = static_cast<double>(sample_ - 1) + fraction;
  const auto first = static_cast<std::int64_t>(std::ceil(at - kStepHalfWidth));
  const auto last = static_cast<std::int64_t>(std::floor(at + kStepHalfWidth));
  const StepResidual& r = residual();
  for (std::int64_t m = first; m <= last; ++m) {
    ring_[static_cast<std::size_t>(m & (kRing - 1))] += height * r(static_cast<double>(m) - at);
  }
}

void Mixer::oscillate() {
  double from = phase_;
  double to = phase_ + increment_;
  double edge = sign_ > 0 ? 0.5 : 1.0;
  while (to >= edge) {
    addStep((edge - from) / increment_, -2 * sign_ * gain_);
    sign_ = -sign_;
    if (edge == 1.0) {
      from -= 1;
      to -= 1;
      edge = 0.5;
    } else {
      edge = 1.0;
    }
  }
  phase_ = to;
}

float Mixer::next() {
  while (active_ && sample_ >= entryEnd_) active_ = takeNext();
  if (active_ && !begun_ && sample_ >= entryStart_) {
    begin(entry_);
    begun_ = true;
  }
  // Between entries, and after the last, the sound stops.
  if (!active_ || !begun_) sounding_ = false;
  if (gain_ > 0 || sounding_) oscillate();
  ring_[static_cast<std::size_t>(sample_ & (kRing - 1))] += sign_ * gain_;
  // Fade towards the level of the entry playing.
  const float target = sounding_ ? kAmplitude : 0.0f;
  if (gain_ < target) {
    gain_ = std::min(target, gain_ + rampStep_);
  } else if (gain_ > target) {
    gain_ = std::max(target, gain_ - rampStep_);
  }
  if (gain_ == 0 && !sounding_) {
    phase_ = 0;
    sign_ = 1;
  }
  auto& out = ring_[static_cast<std::size_t>((sample_ - kStepHalfWidth) & (kRing - 1))];
  const float value = out * level_;
  out = 0;
  if (gain_ > 0 || sounding_) quietSince_ = sample_ + 1;
  ++sample_;
  return value;
}

void Mixer::render(float* out, int frames) {
  const std::uint64_t generation = speaker::audioGeneration();
  if (generation != generation_) {  // the queue was stopped: cut off
    generation_ = generation;
    active_ = false;
    sounding_ = false;
  }
  // The device may ask for its blocks that much later than host time.
  if (frames > largestBlock_) {
    largestBlock_ = frames;
    delay_ = static_cast<Nanos>(static_cast<Wide>(frames) * kSecond / rate_) + kSlack;
  }
  if (!active_) active_ = takeNext();
  keepBehindTheDevice();
  const float wanted = std::clamp(wantedLevel_.load(), 0.0f, 1.0f);
  if (sample_ == 0) level_ = wanted;  // the level set before the first sample needs no glide
  if (!active_ && gain_ == 0 && sample_ - quietSince_ > 2 * kStepHalfWidth) {
    // Rung out, and nothing to play: silence, with no work a sample (the
    // device may go on asking through a silence). The level needs no glide.
    std::fill(out, out + frames, 0.0f);
    sample_ += frames;
    level_ = wanted;
    reachedLevel_.store(level_);
    silent_.store(true);
    return;
  }
  for (int i = 0; i < frames; ++i) {
    if (level_ < wanted) {
      level_ = std::min(wanted, level_ + levelStep_);
    } else if (level_ > wanted) {
      level_ = std::max(wanted, level_ - levelStep_);
    }
    out[i] = next();
  }
  reachedLevel_.store(level_);
  // Quiet for longer than the steps' reach: the ring holds nothing more.
  silent_.store(!active_ && sample_ - quietSince_ > 2 * kStepHalfWidth);
}

}  // namespace host
