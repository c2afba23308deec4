// The picture of the display as a monitor would show it, at native size:
// 320x200 for the graphics screen, 640x200 for the 80-column text screen.
#pragma once

#include <cstdint>
#include <vector>

#include "host/machine.hpp"

namespace host {

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;  // 0xRRGGBB, row by row from the top
};

// The CGA colours: the graphics palette (mode 4, default palette) and the
// sixteen text colours.
extern const std::uint32_t kGraphicsPalette[4];
extern const std::uint32_t kTextPalette[16];

// blinkOn: the phase in which blinking characters and the cursor are shown.
Picture renderDisplay(const Machine& m, bool blinkOn);

// Whether the picture depends on the blink phase (text screen with blinking
// cells or a visible cursor).
bool displayBlinks(const Machine& m);

// Colour 0-3 of a pixel of the graphics memory image.
inline int videoPixel(const std::uint8_t* video, int x, int y) {
  const int offset = (y & 1) * kVideoOddBank + (y >> 1) * kVideoRowBytes + (x >> 2);
  return (video[offset] >> (6 - 2 * (x & 3))) & 3;
}

}  // namespace host
