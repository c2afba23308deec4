// The ToneQueue: up to 38 tones and silences, played one after another by
// the host's speaker while the program goes on. Lengths are in music ticks of
// 2048 / 1193182 s (about 1.7165 ms).
#pragma once

#include <cstdint>

namespace services {

inline constexpr int kToneQueueCapacity = 38;

// Queues a tone of frequency Hz (0 for a silence) lasting ticks music ticks.
// While the queue is full it waits until the entry playing now has ended
// (starting the queue if it did not play yet).
void queueTone(int frequency, std::uint32_t ticks);
// Starts playing what is queued, unless the queue already plays.
void startToneQueue();
// Waits until every queued entry has ended.
void waitToneQueueEmpty();
// Silence at once; the queue empties.
void clearToneQueue();

}  // namespace services
