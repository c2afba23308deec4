/*
 * Wraps the host speaker's queue: queueTone adds entries, the other calls start it, wait for it or
 * stop it.
 */
#include "services/tone_queue.hpp"

#include "host/pc/host.hpp"
#include "host/pc/speaker.hpp"

namespace services {

void queueTone(int frequency, std::uint32_t ticks) {
  // A full queue is started so that entries end and free room.
  while (host::speaker::length() >= kToneQueueCapacity) {
    host::speaker::start();
    host::sleepUntil(host::speaker::currentEnd());
  }
  host::speaker::add(host::speaker::Entry{frequency, ticks, false});
}

void startToneQueue() {
  host::speaker::start();
}

void waitToneQueueEmpty() {
  host::speaker::start();
  while (host::speaker::playing()) host::sleepUntil(host::speaker::queueEnd());
}

void clearToneQueue() {
  host::speaker::stop();
}

}  // namespace services
