#include "host/sdl/event_wait.hpp"

#include <SDL_syswm.h>
#include <dlfcn.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

namespace host::sdl {
namespace {

constexpr int kQueuedAfterFlush = 2;  // Xlib's mode for XEventsQueued

// The eventfd the other threads wake the window's wait by; made once.
int wakeFd() {
  static const int fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  return fd;
}

bool takeEvent(SDL_Event& event) {
  return SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0;
}

}  // namespace

EventWait::EventWait(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11 ||
      wakeFd() < 0) {
    return;
  }
  // The X library SDL loaded already; never another one.
  library_ = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
  if (library_ == nullptr) return;
  using ConnectionNumber = int (*)(void*);
  const auto connection = reinterpret_cast<ConnectionNumber>(dlsym(library_, "XConnectionNumber"));
  eventsQueued_ = reinterpret_cast<EventsQueued>(dlsym(library_, "XEventsQueued"));
  if (connection == nullptr || eventsQueued_ == nullptr) return;
  display_ = info.info.x11.display;
  connection_ = connection(display_);
}

EventWait::~EventWait() {
  if (library_ != nullptr) dlclose(library_);
}

bool EventWait::wait(SDL_Event& event, int ms) {
  if (connection_ < 0) return SDL_WaitEventTimeout(&event, ms) != 0;
  if (takeEvent(event)) return true;
  // Events the X library has read already (with a reply, say) are not on
  // the socket any more: those are taken at once. Requests still in the
  // library's buffer go out before the wait.
  if (eventsQueued_(display_, kQueuedAfterFlush) == 0) {
    pollfd fds[2] = {{connection_, POLLIN, 0}, {wakeFd(), POLLIN, 0}};
    if (poll(fds, 2, ms) > 0 && fds[1].revents != 0) {
      std::uint64_t count = 0;
      if (read(wakeFd(), &count, sizeof count) < 0) {
        // Another wait took it meanwhile: nothing is lost, the events are in the queue.
      }
    }
  }
  SDL_PumpEvents();
  return takeEvent(event);
}

void EventWait::wake() {
  const std::uint64_t one = 1;
  if (wakeFd() >= 0 && write(wakeFd(), &one, sizeof one) < 0) {
    // Full only after 2^64 - 2 wakes not yet taken: the wait ends anyway.
  }
}

}  // namespace host::sdl
