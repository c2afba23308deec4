// Pixel access to the graphics memory, laid out as host/pc/machine.hpp says.
#pragma once

#include "host/pc/machine.hpp"

namespace services {

inline bool onScreen(int x, int y) {
  return x >= 0 && x < host::kScreenWidth && y >= 0 && y < host::kScreenHeight;
}

// Colour of an on-screen pixel.
inline int pixelAt(int x, int y) {
  return host::videoPixel(host::machine().video.data(), x, y);
}

// Sets an on-screen pixel to colour 0-3.
inline void plot(int x, int y, int colour) {
  host::setVideoPixel(host::machine().video.data(), x, y, colour);
}

}  // namespace services
