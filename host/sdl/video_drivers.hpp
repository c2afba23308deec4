// Which of SDL's video drivers the window tries.
#pragma once

namespace host::sdl {

// Unless the player named a driver (SDL_VIDEODRIVER), leaves out the ones
// that cannot reach a display here, so that their libraries print nothing
// of their own before the window's message: Wayland needs the session's
// runtime folder (XDG_RUNTIME_DIR) or a socket named by its full path.
// For before SDL's video is started.
void leaveOutUnreachableVideoDrivers();

}  // namespace host::sdl
