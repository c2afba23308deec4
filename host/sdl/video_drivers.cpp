/*
 * Narrows the drivers SDL tries to SDL's own list without Wayland, set as the video-driver hint,
 * unless the player named a driver or Wayland has a runtime folder or a socket given by its full
 * path.
 */
#include "host/sdl/video_drivers.hpp"

#include <SDL.h>

#include <cstdlib>
#include <string>

namespace host::sdl {
namespace {

// An empty value counts as unset.
bool set(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

}  // namespace

void leaveOutUnreachableVideoDrivers() {
  if (set("SDL_VIDEODRIVER")) return;
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if (set("XDG_RUNTIME_DIR") || (wayland != nullptr && wayland[0] == '/')) return;
  // SDL's own order, without Wayland.
  std::string drivers;
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
    const std::string name = SDL_GetVideoDriver(i);
    if (name == "wayland") continue;
    if (!drivers.empty()) drivers += ',';
    drivers += name;
  }
  SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
}

}  // namespace host::sdl
