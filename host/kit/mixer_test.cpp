#include "host/kit/mixer.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <complex>
#include <functional>
#include <numbers>
#include <string>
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
    // Host time goes on from 10 s as the device plays.
    int rendered = 0;
    const auto clock = [&rendered] { return 10 * kSecond + rendered * kSecond / 48000; };
    Mixer mixer(48000, clock, clock);
    std::vector<float> out(12000);
    for (; rendered < 12000; rendered += 480) mixer.render(out.data() + rendered, 480);
    // Only the second entry sounds, one block and the slack after its instant.
    const int delay = 480 + static_cast<int>(Mixer::kSlack * 48000 / kSecond);
    const auto stretches = soundingStretches(out);
    ASSERT_EQ(stretches.size(), 1u);
    EXPECT_NEAR(stretches[0].first, delay + kW + 24, 3);
    int rising = 0;
    for (int i = 3000; i < 9000; ++i) rising += out[i - 1] < 0 && out[i] >= 0;
    EXPECT_NEAR(rising, timerPitch(880) * 6000 / 48000, 1.0);
  });
}

// The game's sounds as the program queues them: runs of entries, each
// started at its host instant (or queued behind the one still playing).
struct Queued {
  Nanos at;
  std::vector<Entry> entries;
};

constexpr Nanos kBiosTick = 54'925'494;  // 65536 periods of the PC's timer

std::vector<Queued> countdownTicks() {  // pairs of ticks a few ms apart
  std::vector<Queued> runs;
  for (int i = 0; i < 8; ++i) {
    runs.push_back({i * 300 * kMillisecond, {{100, 3}}});
    runs.push_back({i * 300 * kMillisecond + 8 * kMillisecond, {{100, 3}}});
  }
  return runs;
}

std::vector<Queued> endSweep() {  // a tone at every BIOS tick, falling then rising
  std::vector<Queued> runs;
  Nanos at = 0;
  for (int hz = 600; hz >= 100; hz -= 10, at += kBiosTick) runs.push_back({at, {{hz, 6}}});
  for (int hz = 100; hz <= 300; hz += 20, at += kBiosTick) runs.push_back({at, {{hz, 3}}});
  return runs;
}

std::vector<Queued> longNotes() {  // a tune in one run, then a long note and a short one
  std::vector<Entry> tune;
  for (int i = 0; i < 6; ++i) {
    tune.push_back({87, 130});
    tune.push_back({0, 19});
    tune.push_back({82, 130});
    tune.push_back({0, 19});
  }
  return {{0, tune}, {3200 * kMillisecond, {{200, 1200}}}, {5300 * kMillisecond, {{200, 16}}}};
}

std::vector<Queued> closeTicks() {  // short tones with gaps of about 3 ms
  std::vector<Queued> runs;
  for (int i = 0; i < 20; ++i) runs.push_back({i * 8 * kMillisecond, {{440, 3}}});
  return runs;
}

// A stretch of sound the output should hold, in host time.
struct Sound {
  Nanos start, end;
};

// Where the device asks for a block: block k at host instant
// k * frames / rate + lateness(k), each of `frames` samples.
struct Device {
  const char* name;
  int rate;
  int frames;
  std::function<Nanos(int)> lateness;
};

// Plays the runs at their host instants with the device asking as given;
// returns the output and, through `sounds`, the tones as the queue timed them.
std::vector<float> playOnDevice(const std::vector<Queued>& runs, const Device& device,
                                std::vector<Sound>& sounds) {
  std::vector<float> out;
  sim::simulate([&] {
    speaker::connectAudio(true);
    // The device plays at host time's pace: host time is its wall clock too.
    Mixer mixer(
        device.rate, [] { return now(); }, [] { return now(); });
    const Nanos lastEnd = [&] {
      Nanos end = runs.back().at;
      for (const Entry& e : runs.back().entries) end += speaker::ticksToNanos(e.ticks);
      return end;
    }();
    std::size_t next = 0;
    std::vector<float> block(static_cast<std::size_t>(device.frames));
    for (int k = 0;; ++k) {
      const Nanos pull =
          static_cast<Nanos>(k) * device.frames * kSecond / device.rate + device.lateness(k);
      // What the program does before the device asks again.
      while (next < runs.size() && runs[next].at <= pull) {
        sleepUntil(runs[next].at);
        Nanos at = speaker::queueEnd();
        for (const Entry& e : runs[next].entries) {
          speaker::add(e);
          const Nanos end = at + speaker::ticksToNanos(e.ticks);
          if (e.frequency > 0) sounds.push_back({at, end});
          at = end;
        }
        speaker::start();
        ++next;
      }
      sleepUntil(pull);
      mixer.render(block.data(), device.frames);
      out.insert(out.end(), block.begin(), block.end());
      if (next == runs.size() && pull > lastEnd + kSecond) break;
    }
  });
  return out;
}

std::int64_t samplesFor(Nanos t, int rate) {
  return static_cast<std::int64_t>(std::llround(static_cast<double>(t) * rate / kSecond));
}

// The game's sound sequences the devices below play.
std::vector<std::pair<const char*, std::vector<Queued>>> gameSequences() {
  return {
      {"countdown ticks", countdownTicks()},
      {"end sweep", endSweep()},
      {"long notes", longNotes()},
      {"close ticks", closeTicks()},
  };
}

// Every tone in the output where the first one puts the timeline, for its
// whole length, and none missing; returns where the first one starts.
std::int64_t expectEveryToneInPlace(const std::vector<float>& out, const std::vector<Sound>& sounds,
                                    int rate, const std::string& what) {
  const auto stretches = soundingStretches(out);
  EXPECT_EQ(stretches.size(), sounds.size()) << what;
  if (stretches.size() != sounds.size()) return -1;
  for (std::size_t i = 0; i < sounds.size(); ++i) {
    const auto expectedStart =
        stretches[0].first + samplesFor(sounds[i].start - sounds[0].start, rate);
    const auto expectedLength = samplesFor(sounds[i].end - sounds[i].start, rate);
    // Within a few samples: where the square crosses zero as the sound
    // fades, the look at its level may end a sample or two early.
    EXPECT_NEAR(stretches[i].first, expectedStart, 4) << what << ": tone " << i;
    EXPECT_NEAR(stretches[i].second - stretches[i].first, expectedLength, 4)
        << what << ": tone " << i;
  }
  return stretches[0].first;
}

TEST(Mixer, EveryEntrySoundsAtItsInstantForItsLengthHoweverTheDeviceAsks) {
  // Lateness that keeps within a block, but changes from block to block.
  const auto uneven = [](int k) { return static_cast<Nanos>((k * 7919) % 37) * kMillisecond; };
  const auto earlyLate = [](int k) { return (k % 2 == 0 ? -8 : 8) * kMillisecond; };
  const Device devices[] = {
      {"on time, 40 ms blocks", 48000, 1920, [](int) { return Nanos{0}; }},
      {"small blocks", 48000, 128, [](int) { return Nanos{0}; }},
      {"large blocks", 48000, 4096, [](int) { return Nanos{0}; }},
      {"early and late", 48000, 1920, earlyLate},
      {"late by up to a block", 48000, 2048, uneven},
      {"44.1 kHz, late", 44100, 1024,
       [](int k) { return static_cast<Nanos>(k % 3) * 7 * kMillisecond; }},
  };
  for (const auto& [sequence, runs] : gameSequences()) {
    for (const Device& device : devices) {
      std::vector<Sound> sounds;
      const auto out = playOnDevice(runs, device, sounds);
      const int rate = device.rate;
      const auto first =
          expectEveryToneInPlace(out, sounds, rate, std::string(sequence) + ", " + device.name);
      if (first < 0) continue;
      // And the first one a block and the slack after its own instant.
      const auto firstPull = samplesFor(sounds[0].start, rate) / device.frames;
      const auto delay = device.frames + samplesFor(Mixer::kSlack, rate);
      EXPECT_NEAR(first - kW - rate / 2000, delay + samplesFor(sounds[0].start, rate),
                  device.frames + 2)
          << sequence << ", " << device.name << " (first pull " << firstPull << ")";
    }
  }
}

// The device stops asking for a while in the middle of a sweep, then goes on
// at its pace: the output is behind host time from then on. It shifts its
// timeline once and plays on time again; no tone is joined to another or
// cut, those wholly past are left out.
TEST(Mixer, FallenBehindItShiftsOnceAndNeverJoinsOrCuts) {
  for (const Nanos stall : {150 * kMillisecond, 400 * kMillisecond, 2 * kSecond}) {
    std::vector<Queued> runs;
    for (int i = 0; i < 40; ++i) runs.push_back({i * kBiosTick, {{400, 6}}});
    const Device device{"stalled", 48000, 1920, [stall](int k) { return k >= 20 ? stall : 0; }};
    std::vector<Sound> sounds;
    const auto out = playOnDevice(runs, device, sounds);
    const auto stretches = soundingStretches(out);
    const auto length = samplesFor(speaker::ticksToNanos(6), 48000);
    const auto spacing = samplesFor(kBiosTick, 48000);
    ASSERT_GE(stretches.size(), 40u - static_cast<std::size_t>(stall / kBiosTick) - 1) << stall;
    ASSERT_LE(stretches.size(), 40u) << stall;
    int shifts = 0;
    for (std::size_t i = 0; i < stretches.size(); ++i) {
      EXPECT_NEAR(stretches[i].second - stretches[i].first, length, 4) << stall << ": tone " << i;
      if (i > 0 && std::abs(stretches[i].first - stretches[i - 1].first - spacing) > 4) ++shifts;
    }
    EXPECT_LE(shifts, 1) << stall;
    // On time again: the output skipped the stretch it stood still for.
    if (stall < 39 * kBiosTick - 20 * 40 * kMillisecond) {
      const auto onTime = stretches[0].first + 39 * spacing - samplesFor(stall, 48000);
      EXPECT_NEAR(stretches.back().first, onTime, device.frames + 2) << stall;
    }
  }
}

// A device that fills a deep buffer when it opens (a sound server that takes
// a third of a second at once), then asks at its pace: every entry of every
// burst still sounds, at its instant and for its length; the sound as a
// whole comes later, by the buffer's depth and the usual delay at most.
TEST(Mixer, ADeviceThatFillsALargeBufferAtOnceDelaysButDropsNothing) {
  const auto filling = [](Nanos depth, int frames, int rate) {
    return [=](int k) {
      const Nanos due = static_cast<Nanos>(k) * frames * kSecond / rate;
      return std::max<Nanos>(0, due - depth) - due;
    };
  };
  const Device devices[] = {
      {"340 ms at its opening", 48000, 1440, filling(340 * kMillisecond, 1440, 48000)},
      {"21 ms at its opening", 48000, 1440, filling(21 * kMillisecond, 1440, 48000)},
      {"340 ms in small blocks", 48000, 256, filling(340 * kMillisecond, 256, 48000)},
      {"340 ms at 44.1 kHz", 44100, 1024, filling(340 * kMillisecond, 1024, 44100)},
  };
  for (const auto& [sequence, runs] : gameSequences()) {
    for (const Device& device : devices) {
      std::vector<Sound> sounds;
      const auto out = playOnDevice(runs, device, sounds);
      const std::string what = std::string(sequence) + ", " + device.name;
      const auto first = expectEveryToneInPlace(out, sounds, device.rate, what);
      const Nanos depth = -device.lateness(1000);
      EXPECT_LE(first, samplesFor(depth + Mixer::kSlack, device.rate) + 2 * device.frames + kW +
                           samplesFor(sounds[0].start, device.rate))
          << what;
    }
  }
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
  std::atomic<Nanos> hostTime{0};  // as a front end publishes it
  sim::simulate([&] {
    speaker::connectAudio(true);
    Mixer mixer(48000, [&] { return hostTime.load(); });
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
      hostTime.store(now());
    }
    done.store(true);
    audio.join();
  });
  EXPECT_GE(loudBlocks.load(), 50);
}

}  // namespace
}  // namespace host
