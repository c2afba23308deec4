// Where the picture goes in the window, and how large a screenshot of it is:
// both follow the player's scaling and aspect settings.
#pragma once

#include <SDL.h>

#include "host/pc/render.hpp"
#include "host/sdl/settings.hpp"

namespace host::sdl {

// The picture's rectangle in an output of outW x outH pixels, centred, for a
// picture of nativeW x nativeH pixels: the largest of the aspect's shape that
// fits, or, with integer scaling, the largest whole multiples of the native
// size that fit with a shape as near the aspect's as whole multiples allow
// (the sharp rectangle when not even the native size fits).
SDL_Rect pictureRect(int outW, int outH, int nativeW, int nativeH, Scaling scaling, Aspect aspect);

// Whole factors by which a screenshot enlarges the picture.
struct Factors {
  int x = 1, y = 1;
  bool operator==(const Factors&) const = default;
};

// The factors nearest to the aspect's shape (exact where whole numbers reach
// it within 1200 lines), enough for a picture at least 800 lines high.
Factors screenshotFactors(int nativeW, int nativeH, Aspect aspect);

// Every pixel of the picture made factors.x by factors.y pixels.
Picture enlarge(const Picture& picture, Factors factors);

}  // namespace host::sdl
