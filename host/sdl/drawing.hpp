// The window's way of drawing, chosen once when it opens.
#pragma once

#include <SDL.h>

namespace host::sdl {

// A renderer of a GPU, or of the player's choice of driver (SDL_RENDER_DRIVER),
// taken as it is; none when the frame is better put in the window's own
// pixels, shared with the X server where it can, row by row as it changes.
SDL_Renderer* makeRenderer(SDL_Window* window);

}  // namespace host::sdl
