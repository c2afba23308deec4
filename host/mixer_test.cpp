#include "host/mixer.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <complex>
#include <numbers>
#include <thread>
#include <vector>

#include "tests/support/simulate.hpp"

namespace host {
namespace {

using speaker::Entry;
constexpr float kA = Mixer::kAmplitude;
constexpr int kW = Mixer::kStepHalfWidth;

// Queues the entries, starts the queue and renders frames samples of it the
// way the audio device asks for them, a block at a time.
std::vector<float> play(const std::vector<Entry>& entries, int rate, int frames) {
  std::vector<float> out(static_cast<std::size_t>(frames));
  sim::simulate([&] {
    speaker::connectAudio(true);
    for (const Entry& e : entries) speaker::add(e);
    speaker::start();
    Mixer mixer(rate);
    for (int at = 0; at < frames; at += 512)
      mixer.render(out.data() + at, std::min(512, frames - at));
  });
  return out;
}

// Amplitude of the component at hz in samples [from, from + n), Hann-windowed.
double amplitudeAt(const std::vector<float>& x, int rate, double hz, int from, int n) {
  std::complex<double> sum = 0;
  double weights = 0;
  for (int i = 0; i < n; ++i) {
    const double w = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / (n - 1));
    const double angle = -2 * std::numbers::pi * hz * i / rate;
    sum += w * static_cast<double>(x[static_cast<std::size_t>(from + i)]) *
           std::complex<double>(std::cos(angle), std::sin(angle));
    weights += w;
  }
  return 2 * std::abs(sum) / weights;
}

// The pitch the PC's timer makes for a frequency.
double timerPitch(int hz) {
  return 1193182.0 / (1193180 / hz);
}

TEST(Mixer, SilentWhileTheQueueIsEmpty) {
  for (float v : play({}, 48000, 4800)) ASSERT_EQ(v, 0.0f);
}

TEST(Mixer, PitchIsTheTimersAndHighNotesDoNotAlias) {
  struct Case {
    int hz, rate;
  };
  const Case cases[] = {{7902, 48000}, {7902, 44100}, {4186, 44100}, {1760, 48000}, {262, 48000}};
  for (const Case& c : cases) {
    const auto out = play({{c.hz, 2000}}, c.rate, c.rate + 2000);
    const double pitch = timerPitch(c.hz);
    // Rising zero crossings over one second count the cycles.
    int rising = 0;
    for (int i = 1001; i <= 1000 + c.rate; ++i) rising += out[i - 1] < 0 && out[i] >= 0;
    EXPECT_NEAR(rising, pitch, 1.0) << c.hz;
    const int n = 16384;
    const double fundamental = amplitudeAt(out, c.rate, pitch, 1000, n);
    EXPECT_NEAR(fundamental, 4 * kA / std::numbers::pi, 0.02) << c.hz;
    // Harmonics above the Nyquist frequency would fold back as these.
    for (int k = 3; k <= 25; k += 2) {
      double folded = std::fmod(k * pitch, c.rate);
      if (folded > c.rate / 2.0) folded = c.rate - folded;
      if (k * pitch < c.rate / 2.0 || folded < 50) continue;
      EXPECT_LT(amplitudeAt(out, c.rate, folded, 1000, n), fundamental * 1e-4)
          << c.hz << " Hz at " << c.rate << ": harmonic " << k << " folds to " << folded;
    }
  }
}

// The highest tone the services allow, 32767 Hz (the timer makes 33144 Hz),
// lies above what the device carries: it must vanish, not fold into hearing.
TEST(Mixer, TonesAboveHalfTheSampleRateAreNotHeard) {
  for (int rate : {44100, 48000}) {
    const auto out = play({{32767, 2000}}, rate, rate / 2);
    float peak = 0;  // once faded in
    for (std::size_t i = 200; i < out.size(); ++i) peak = std::max(peak, std::abs(out[i]));
    EXPECT_LT(peak, 1e-3f * kA) << rate;
  }
}

// Stretches where the sound is on: |y| above half the amplitude, bridging the
// moments where the square crosses zero.
std::vector<std::pair<int, int>> soundingStretches(const std::vector<float>& y) {
  std::vector<std::pair<int, int>> stretches;
  int lastLoud = -1000;
  for (int i = 0; i < static_cast<int>(y.size()); ++i) {
    if (std::abs(y[static_cast<std::size_t>(i)]) <= kA / 2) continue;
    if (i - lastLoud > 8) {
      stretches.push_back({i, i});
    }
    stretches.back().second = i;
    lastLoud = i;
  }
  return stretches;
}

TEST(Mixer, EntriesLastTheirTicksExactlyWithoutDrift) {
  // The blast tune: C and D of octave 0, 105 ticks sounding and 15 silent each.
  std::vector<Entry> tune;
  for (int i = 0; i < 8; ++i) {
    tune.push_back({i % 2 == 0 ? 65 : 73, 105});
    tune.push_back({0, 15});
  }
  const int rate = 48000;
  const auto out = play(tune, rate, 90000);
  const auto stretches = soundingStretches(out);
  ASSERT_EQ(stretches.size(), 8u);
  for (int i = 0; i < 8; ++i) {
    const double start = 120.0 * i * 2048 * rate / 1193182;
    const double end = start + 105.0 * 2048 * rate / 1193182;
    // Each fade crosses half the amplitude half-way through its millisecond,
    // and the output follows the square by kW samples.
    EXPECT_NEAR(stretches[i].first, start + kW + 24, 3) << "note " << i;
    EXPECT_NEAR(stretches[i].second, end + kW + 24, 3) << "note " << i;
  }
}

TEST(Mixer, NotesFollowEachOtherWithoutAGap) {
  const auto out = play({{65, 105}, {73, 105}, {65, 105}}, 48000, 30000);
  // Mean level over each millisecond, from the first note's full sound to
  // the last note's end: a gap between entries would show as a dip.
  const int end = static_cast<int>(315LL * 2048 * 48000 / 1193182) + kW;
  for (int at = 100; at + 48 < end - 48; at += 24) {
    double mean = 0;
    for (int i = at; i < at + 48; ++i) mean += std::abs(out[static_cast<std::size_t>(i)]);
    EXPECT_GT(mean / 48, 0.85 * kA) << "at sample " << at;
  }
}

TEST(Mixer, SoundFadesInAndOutWithoutAJump) {
  // 100 Hz for 30 ticks stops while its wave is in its flat upper half.
  const auto out = play({{100, 30}}, 48000, 6000);
  const int end = static_cast<int>(30LL * 2048 * 48000 / 1193182) + kW;
  const float fade = kA / 48;
  float steepest = 0;
  for (int i = 1; i < 200; ++i) steepest = std::max(steepest, std::abs(out[i] - out[i - 1]));
  for (int i = end - 20; i < end + 100; ++i) {
    steepest = std::max(steepest, std::abs(out[i] - out[i - 1]));
  }
  EXPECT_LE(steepest, 1.05f * fade);
  EXPECT_GT(out[end - 10], 0.95f * kA);
  for (int i = end + 60; i < 6000; ++i) ASSERT_EQ(out[i], 0.0f) << i;
}

TEST(Mixer, AStopCutsTheSoundAtOnce) {
  sim::simulate([] {
    speaker::connectAudio(true);
    speaker::add({440, 10000});
    speaker::start();
    Mixer mixer(48000);
    std::vector<float> out(4800);
    mixer.render(out.data(), 4800);
    EXPECT_GT(std::abs(out[4000]), 0.5f * kA);
    speaker::stop();
    mixer.render(out.data(), 4800);
    for (int i = 0; i < 4800; ++i) {
      ASSERT_LE(std::abs(out[i]), 1.2f * kA);  // the square's own ringing, no more
      if (i > 48 + 2 * kW) {
        ASSERT_EQ(out[i], 0.0f) << i;
      }
    }
  });
}

TEST(Mixer, SkipsWhatShouldHaveEndedLongAgo) {
  sim::simulate([] {
    speaker::connectAudio(true);
    speaker::add({440, 100});  // ends at about 0.17 s of host time
    speaker::start();
    sleepUntil(10 * kSecond);
    speaker::add({880, 100});
    speaker::start();
    Mixer mixer(48000, [] { return 10 * kSecond; });
    std::vector<float> out(12000);
    mixer.render(out.data(), 12000);
    // Only the second entry sounds, from the start.
    const auto stretches = soundingStretches(out);
    ASSERT_EQ(stretches.size(), 1u);
    EXPECT_NEAR(stretches[0].first, kW + 24, 3);
    int rising = 0;
    for (int i = 1000; i < 7000; ++i) rising += out[i - 1] < 0 && out[i] >= 0;
    EXPECT_NEAR(rising, timerPitch(880) * 6000 / 48000, 1.0);
  });
}

TEST(Mixer, ALevelChangeGlidesSoMutingMidToneDoesNotClick) {
  const auto full = play({{100, 10000}}, 48000, 9600);
  std::vector<float> out(9600);
  bool silentWhileMuted = true;
  sim::simulate([&] {
    speaker::connectAudio(true);
    speaker::add({100, 10000});
    speaker::start();
    Mixer mixer(48000);
    mixer.render(out.data(), 4800);
    mixer.setLevel(0);
    mixer.render(out.data() + 4800, 4800);
    silentWhileMuted = mixer.silent();
  });
  // The level, sample by sample, against the same tone at full level: it
  // falls from 1 to 0 by at most 1/480 a sample (10 ms at 48 kHz).
  float level = 1;
  for (int i = 4800; i < 9600; ++i) {
    if (std::abs(full[i]) < 0.5f * kA) continue;  // near the square's edges
    const float now = out[i] / full[i];
    ASSERT_LE(now, level + 1e-4f) << i;
    ASSERT_GE(now, level - 2.5f / 480) << i;  // at most two samples since the last look
    level = now;
  }
  EXPECT_EQ(level, 0.0f);
  for (int i = 4800 + 480 + kW; i < 9600; ++i) ASSERT_EQ(out[i], 0.0f) << i;
  EXPECT_FALSE(silentWhileMuted) << "muted, the tone still plays on";
}

TEST(Mixer, SilentOnlyOnceTheLastEntryHasRungOut) {
  sim::simulate([] {
    speaker::connectAudio(true);
    Mixer mixer(48000);
    std::vector<float> out(256);
    mixer.render(out.data(), 256);
    EXPECT_TRUE(mixer.silent());
    speaker::add({440, 28});  // about 48 ms, 2304 samples
    speaker::start();
    int rendered = 0;
    do {
      mixer.render(out.data(), 256);
      rendered += 256;
    } while (!mixer.silent() && rendered < 48000);
    EXPECT_GE(rendered, 2304 + 48 + 2 * kW);
    EXPECT_LE(rendered, 2304 + 48 + 2 * kW + 512);
    mixer.render(out.data(), 256);  // what the device would play if asked on
    for (float v : out) ASSERT_EQ(v, 0.0f);
  });
}

// The audio thread renders while the program's thread queues, stops and
// rings; run under ThreadSanitizer this checks the sharing of the queue.
TEST(Mixer, RendersOnItsOwnThreadWhileTheProgramQueues) {
  std::atomic<bool> done{false};
  std::atomic<long> loudBlocks{0};
  sim::simulate([&] {
    speaker::connectAudio(true);
    Mixer mixer(48000);
    std::thread audio([&] {
      std::vector<float> block(256);
      while (!done.load()) {
        mixer.render(block.data(), 256);
        for (float v : block) {
          if (std::abs(v) > 0.1f) {
            loudBlocks.fetch_add(1);
            break;
          }
        }
      }
    });
    for (long i = 0; loudBlocks.load() < 50 && i < 50'000'000; ++i) {
      speaker::add({static_cast<std::int32_t>(200 + i % 400), 3});
      if (i % 7 == 0) speaker::add({0, 2});
      speaker::start();
      if (i % 97 == 0) speaker::stop();
      if (i % 501 == 0) speaker::bell();
      sleepUntil(now() + speaker::ticksToNanos(4));
    }
    done.store(true);
    audio.join();
  });
  EXPECT_GE(loudBlocks.load(), 50);
}

}  // namespace
}  // namespace host
