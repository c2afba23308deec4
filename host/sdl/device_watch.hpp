// Watches the system's input devices come and go (inotify on /dev/input, or
// on /dev until that folder exists) from a thread of its own that sleeps
// until one does, and then puts an event of its own into SDL's queue. SDL
// itself would look for new devices every few seconds, waking the program
// for that even while nothing happens; this way the window sleeps until a
// controller is plugged in or out, and only then asks SDL to look.
#pragma once

#include <SDL.h>

#include <thread>

namespace host::sdl {

class DeviceWatch {
 public:
  // Nothing is watched where the system cannot say (no inotify, no /dev).
  DeviceWatch();
  ~DeviceWatch();
  DeviceWatch(const DeviceWatch&) = delete;
  DeviceWatch& operator=(const DeviceWatch&) = delete;

  // Whether devices are watched; when not, the window must look for them itself.
  bool watching() const { return thread_.joinable(); }
  // Whether the event is this watch's news that devices changed.
  bool tells(const SDL_Event& event) const { return event_ != 0 && event.type == event_; }

 private:
  void run();

  int inotify_ = -1;
  int dev_ = -1;   // the watch on /dev
  int stop_ = -1;  // an eventfd: written once to end the thread
  Uint32 event_ = 0;
  std::thread thread_;
};

}  // namespace host::sdl
