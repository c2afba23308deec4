// The window's wait for its events under X11, done here rather than by
// SDL_WaitEventTimeout: SDL looks at the X connection two or three times
// around every wait (a dozen reads of the socket for one wake-up), where one
// look after the wait does. The X connection is polled together with an
// eventfd, which the program's other threads write to after they put an event
// into SDL's queue (wake()), as SDL's own wait would be woken. Under any other
// video driver, or without the X library at hand, SDL's wait is used.
#pragma once

#include <SDL.h>

namespace host::sdl {

class EventWait {
 public:
  explicit EventWait(SDL_Window* window);
  ~EventWait();
  EventWait(const EventWait&) = delete;
  EventWait& operator=(const EventWait&) = delete;

  // Waits up to `ms` milliseconds for an event (or one ready already); true
  // with it when one came. The system's events have been looked at as it ends.
  bool wait(SDL_Event& event, int ms);

  // From any thread, after an event went into SDL's queue: a wait ends.
  static void wake();

 private:
  using EventsQueued = int (*)(void*, int);
  void* display_ = nullptr;
  int connection_ = -1;
  EventsQueued eventsQueued_ = nullptr;
  void* library_ = nullptr;
};

}  // namespace host::sdl
