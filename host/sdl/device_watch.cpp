#include "host/sdl/device_watch.hpp"

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

#include "host/sdl/event_wait.hpp"

namespace host::sdl {
namespace {

constexpr const char* kInputFolder = "/dev/input";
constexpr std::uint32_t kDeviceChanges =
    IN_CREATE | IN_DELETE | IN_ATTRIB | IN_MOVED_TO | IN_MOVED_FROM;

// Whether a name in /dev is one of the input devices SDL's controllers come through.
bool inputName(const char* name) {
  return std::strcmp(name, "input") == 0 || std::strncmp(name, "hidraw", 6) == 0;
}

}  // namespace

DeviceWatch::DeviceWatch() {
  inotify_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  stop_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  event_ = SDL_RegisterEvents(1);
  const bool watched = inotify_ >= 0 && stop_ >= 0 && event_ != static_cast<Uint32>(-1) &&
                       (dev_ = inotify_add_watch(inotify_, "/dev", IN_CREATE | IN_DELETE)) >= 0;
  if (!watched) {
    event_ = 0;
    return;
  }
  inotify_add_watch(inotify_, kInputFolder, kDeviceChanges);  // made later, if not yet there
  thread_ = std::thread([this] { run(); });
}

DeviceWatch::~DeviceWatch() {
  if (thread_.joinable()) {
    const std::uint64_t one = 1;
    if (write(stop_, &one, sizeof one) < 0) {
      // An eventfd's counter cannot fill up from one write; nothing else can fail here.
    }
    thread_.join();
  }
  if (inotify_ >= 0) close(inotify_);
  if (stop_ >= 0) close(stop_);
}

void DeviceWatch::run() {
  pthread_setname_np(pthread_self(), "devicewatch");
  pollfd fds[2] = {{inotify_, POLLIN, 0}, {stop_, POLLIN, 0}};
  alignas(inotify_event) char buffer[4096];
  for (;;) {
    if (poll(fds, 2, -1) < 0) continue;  // a signal
    if (fds[1].revents != 0) return;
    bool news = false;
    for (;;) {
      const ssize_t got = read(inotify_, buffer, sizeof buffer);
      if (got <= 0) break;
      for (ssize_t at = 0; at < got;) {
        const auto* change = reinterpret_cast<const inotify_event*>(buffer + at);
        at += static_cast<ssize_t>(sizeof(inotify_event) + change->len);
        // In /dev, only the input devices; everything in /dev/input.
        const bool inDev = change->wd == dev_;
        if (inDev && (change->len == 0 || !inputName(change->name))) continue;
        news = true;
        if (inDev && std::strcmp(change->name, "input") == 0 && (change->mask & IN_CREATE)) {
          inotify_add_watch(inotify_, kInputFolder, kDeviceChanges);
        }
      }
    }
    if (news) {
      SDL_Event event{};
      event.type = event_;
      SDL_PushEvent(&event);
      EventWait::wake();
    }
  }
}

}  // namespace host::sdl
