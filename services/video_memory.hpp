// Pixel access to the graphics memory image: even rows at 0, odd rows at
// 8192, 80 bytes a row, four pixels a byte with the leftmost in bits 7-6.
#pragma once

#include <cstdint>

#include "host/machine.hpp"
#include "host/render.hpp"

namespace services {

inline bool onScreen(int x, int y) {
  return x >= 0 && x < host::kScreenWidth && y >= 0 && y < host::kScreenHeight;
}

inline int videoOffset(int x, int y) {
  return (y & 1) * host::kVideoOddBank + (y >> 1) * host::kVideoRowBytes + (x >> 2);
}

// Colour of an on-screen pixel.
inline int pixelAt(int x, int y) {
  return host::videoPixel(host::machine().video.data(), x, y);
}

// Sets an on-screen pixel to colour 0-3.
inline void plot(int x, int y, int colour) {
  std::uint8_t& byte = host::machine().video[videoOffset(x, y)];
  const int shift = 6 - 2 * (x & 3);
  byte = static_cast<std::uint8_t>((byte & ~(3 << shift)) | ((colour & 3) << shift));
}

}  // namespace services
