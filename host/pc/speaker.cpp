#include "host/pc/speaker.hpp"

#include <atomic>
#include <deque>
#include <mutex>
#include <vector>

namespace host::speaker {
namespace {

__extension__ using Wide = __int128;  // tick counts times nanoseconds per second

// The program's side: touched only from the program's thread.
std::deque<Entry> waiting;          // queued while the queue does not play
std::deque<Scheduled> timeline;     // scheduled entries not yet known to have ended
Nanos origin = 0;                   // host time at which the playing queue started
std::uint64_t ticksFromOrigin = 0;  // ticks scheduled since then
std::vector<Scheduled> record;      // every entry scheduled, for tonesReport
bool recording = true;
bool recordWhole = true;  // no entry was left out of the record for its limit

// Shared with the audio thread.
std::mutex feedLock;
std::deque<Scheduled> feed;  // entries handed to the audio output, not yet taken
std::atomic<std::uint64_t> generation{0};
std::atomic<bool> audioConnected{false};
std::function<void()> audioFed;  // the program's side only

// Drops the entries that have ended by now.
void forgetEnded() {
  const Nanos t = now();
  while (!timeline.empty() && timeline.front().end <= t) timeline.pop_front();
}

void schedule(const Entry& entry) {
  Scheduled s{entry, origin + ticksToNanos(ticksFromOrigin), 0};
  ticksFromOrigin += entry.ticks;
  s.end = origin + ticksToNanos(ticksFromOrigin);
  timeline.push_back(s);
  if (recording && record.size() < kMostRecordedTones) {
    record.push_back(s);
  } else if (recording) {
    recordWhole = false;
  }
  if (audioConnected.load()) {
    {
      const std::lock_guard<std::mutex> hold(feedLock);
      feed.push_back(s);
    }
    if (audioFed) audioFed();
  }
}

}  // namespace

Nanos ticksToNanos(std::uint64_t ticks) {
  const Wide num = static_cast<Wide>(ticks) * kMusicTickDivisor * kSecond;
  return static_cast<Nanos>((num + kPitHz / 2) / kPitHz);
}

void reset() {
  waiting.clear();
  timeline.clear();
  origin = 0;
  ticksFromOrigin = 0;
  record.clear();
  recording = true;
  recordWhole = true;
  audioConnected.store(false);
  audioFed = nullptr;
  {
    const std::lock_guard<std::mutex> hold(feedLock);
    feed.clear();
    generation.fetch_add(1);
  }
}

void add(const Entry& entry) {
  if (playing()) {
    schedule(entry);
  } else {
    waiting.push_back(entry);
  }
}

void start() {
  if (playing() || waiting.empty()) return;
  origin = now();
  ticksFromOrigin = 0;
  while (!waiting.empty()) {
    schedule(waiting.front());
    waiting.pop_front();
  }
}

void stop() {
  const Nanos t = now();
  waiting.clear();
  timeline.clear();
  // Entries cut off before they began never sounded.
  while (!record.empty() && record.back().start > t) record.pop_back();
  const std::lock_guard<std::mutex> hold(feedLock);
  feed.clear();
  generation.fetch_add(1);
}

std::size_t length() {
  forgetEnded();
  return timeline.size() + waiting.size();
}

bool playing() {
  forgetEnded();
  return !timeline.empty();
}

Nanos currentEnd() {
  return playing() ? timeline.front().end : kForever;
}

Nanos queueEnd() {
  return playing() ? timeline.back().end : now();
}

void bell() {
  add(Entry{kBellFrequency, kBellTicks, true});
  start();
}

std::string tonesReport() {
  const Nanos t = now();
  std::string out;
  for (const Scheduled& s : record) {
    if (s.start > t) break;
    out += std::to_string(s.start / kMillisecond);
    out += ' ';
    out += s.entry.bell ? std::string("bell") : std::to_string(s.entry.frequency);
    out += ' ';
    out += std::to_string(s.entry.ticks);
    out += '\n';
  }
  return out;
}

void setRecording(bool on) {
  recording = on;
  if (!on) record.clear();
}

bool tonesRecordWhole() {
  return recordWhole;
}

void connectAudio(bool on, std::function<void()> fed) {
  audioFed = on ? std::move(fed) : nullptr;
  audioConnected.store(on);
  if (!on) {
    const std::lock_guard<std::mutex> hold(feedLock);
    feed.clear();
  }
}

bool takeForAudio(Scheduled& next, std::uint64_t& gen) {
  const std::lock_guard<std::mutex> hold(feedLock);
  gen = generation.load();
  if (feed.empty()) return false;
  next = feed.front();
  feed.pop_front();
  return true;
}

bool audioWaiting() {
  const std::lock_guard<std::mutex> hold(feedLock);
  return !feed.empty();
}

std::uint64_t audioGeneration() {
  return generation.load();
}

}  // namespace host::speaker
