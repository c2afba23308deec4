// Pixel access to the graphics memory, laid out as host/pc/machine.hpp says:
// one pixel at a time, and runs of a row's pixels a whole byte (four pixels)
// at a time.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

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

// The bytes of on-screen pixel row y: host::kVideoRowBytes of them.
inline std::uint8_t* videoRow(int y) {
  return host::machine().video.data() + host::videoOffset(0, y);
}

// A byte of four pixels of colour 0-3.
inline std::uint8_t fourPixels(int colour) {
  return static_cast<std::uint8_t>((colour & 3) * 0x55);
}

// The bits of pixels `first` to `last` (0-3 from the left) of a byte.
inline std::uint8_t pixelBits(int first, int last) {
  return static_cast<std::uint8_t>((0xFF >> (2 * first)) & (0xFF << (6 - 2 * last)));
}

// The pixels of byte `at` that `mask` holds set to those of `value`.
inline void mergePixels(std::uint8_t& at, std::uint8_t value, std::uint8_t mask) {
  at = static_cast<std::uint8_t>((at & ~mask) | (value & mask));
}

// Sets on-screen pixels x1 to x2 (x1 <= x2) of row y to colour 0-3.
inline void fillRow(int y, int x1, int x2, int colour) {
  std::uint8_t* row = videoRow(y);
  const std::uint8_t four = fourPixels(colour);
  const int first = x1 >> 2, last = x2 >> 2;
  if (first == last) {
    mergePixels(row[first], four, pixelBits(x1 & 3, x2 & 3));
    return;
  }
  mergePixels(row[first], four, pixelBits(x1 & 3, 3));
  std::memset(row + first + 1, four, static_cast<std::size_t>(last - first - 1));
  mergePixels(row[last], four, pixelBits(0, x2 & 3));
}

// Sets on-screen pixels y1 to y2 (y1 <= y2) of column x to colour 0-3.
inline void fillColumn(int x, int y1, int y2, int colour) {
  std::uint8_t* video = host::machine().video.data();
  const int shift = host::videoShift(x);
  const auto mask = static_cast<std::uint8_t>(3 << shift);
  const auto value = static_cast<std::uint8_t>((colour & 3) << shift);
  for (int y = y1; y <= y2; ++y) mergePixels(video[host::videoOffset(x, y)], value, mask);
}

// For each four bits, the byte whose pixels are 3 where a bit is 1 and 0
// where it is 0, the leftmost pixel from the highest bit.
inline constexpr std::array<std::uint8_t, 16> kBitsToPixels = [] {
  std::array<std::uint8_t, 16> all{};
  for (unsigned four = 0; four < 16; ++four) {
    unsigned pixels = 0;
    for (int i = 0; i < 4; ++i) {
      if (four & (8u >> i)) pixels |= 0xC0u >> (2 * i);
    }
    all[four] = static_cast<std::uint8_t>(pixels);
  }
  return all;
}();

// Sets the two bytes from `at` (eight pixels, a character cell's row) to
// the pixels of `fore` where `bits` has a 1 and of `back` where it has a 0,
// the leftmost pixel in bit 7.
inline void putCellRow(std::uint8_t* at, std::uint8_t bits, std::uint8_t fore, std::uint8_t back) {
  const std::uint8_t left = kBitsToPixels[bits >> 4], right = kBitsToPixels[bits & 15u];
  at[0] = static_cast<std::uint8_t>((fore & left) | (back & ~left));
  at[1] = static_cast<std::uint8_t>((fore & right) | (back & ~right));
}

// Sets the eight pixels of row y from x on to colour fg where `bits` has a 1
// and to bg where it has a 0, the leftmost pixel in bit 7: a character
// cell's row. Pixels off the screen are left out.
inline void putEightPixels(int x, int y, std::uint8_t bits, int fg, int bg) {
  if ((x & 3) == 0 && x >= 0 && x + 7 < host::kScreenWidth && y >= 0 && y < host::kScreenHeight) {
    putCellRow(videoRow(y) + (x >> 2), bits, fourPixels(fg), fourPixels(bg));
    return;
  }
  for (int b = 0; b < 8; ++b) {
    if (onScreen(x + b, y)) plot(x + b, y, (bits & (0x80 >> b)) ? fg : bg);
  }
}

}  // namespace services
