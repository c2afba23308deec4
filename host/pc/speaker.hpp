// The PC speaker: one square-wave voice fed from a queue of tones and
// silences. Host time governs the queue: once started, its entries play back
// to back, each lasting its music ticks exactly, so every entry's start and
// end are known in host time. The audio output, when there is one, follows
// the same entries on its own thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "host/pc/time.hpp"

namespace host::speaker {

// A music tick is 2048 periods of the PC's timer: about 1.7165 ms.
constexpr std::int64_t kMusicTickDivisor = 2048;
// The console bell: the BIOS beep's pitch (timer divisor 1331), about 1/8 s long.
constexpr std::int32_t kBellFrequency = 896;
constexpr std::uint32_t kBellTicks = 73;

struct Entry {
  std::int32_t frequency = 0;  // Hz; 0 for a silence
  std::uint32_t ticks = 0;     // music ticks
  bool bell = false;           // the console bell, sounding at kBellFrequency
  bool operator==(const Entry&) const = default;
};

// An entry with its place in host time.
struct Scheduled {
  Entry entry;
  Nanos start = 0;
  Nanos end = 0;
};

// Host time taken by that many music ticks, to the nearest nanosecond.
Nanos ticksToNanos(std::uint64_t ticks);

// Silent, with an empty queue and an empty record, the audio output
// disconnected: done whenever a program starts.
void reset();

// ---- the program's side: all from one thread ----

// Queues an entry. While the queue plays, it goes at the queue's end at
// once; otherwise it waits for start().
void add(const Entry& entry);
// Plays the waiting entries from now on, unless the queue already plays.
void start();
// Silence at once; every entry, playing or waiting, is dropped.
void stop();
// Entries waiting or playing, that is, not yet ended at now().
std::size_t length();
bool playing();
// When the entry sounding now ends; kForever when the queue does not play.
Nanos currentEnd();
// When the last entry of the playing queue ends; now() when it does not play.
Nanos queueEnd();
// The console bell: one entry of its own after whatever the queue holds.
void bell();

// Every entry started by now(), one line each: start in whole ms, the
// frequency in Hz (0 for a silence, "bell" for the console bell), the
// length in music ticks. This is the play-script runner's `tones` output.
std::string tonesReport();
// Whether started entries are recorded for tonesReport (on after reset()).
void setRecording(bool on);
// The record holds at most this many entries (some hundreds of whole games);
// later ones are not recorded.
inline constexpr std::size_t kMostRecordedTones = 1 << 20;
// Whether the record holds every entry started so far, none left out for
// the limit above.
bool tonesRecordWhole();

// ---- the audio output's side ----

// From the program's thread: feed the audio output or not. `fed` is called
// on the program's thread after each entry handed to the audio output.
void connectAudio(bool on, std::function<void()> fed = {});
// Whether entries handed to the audio output wait to be taken.
bool audioWaiting();
// From the audio thread: takes the next entry given to the audio output, in
// the order played. `generation` is set to the count of stops so far: when it
// changes, whatever the audio output still plays was cut off.
bool takeForAudio(Scheduled& next, std::uint64_t& generation);
std::uint64_t audioGeneration();

}  // namespace host::speaker
