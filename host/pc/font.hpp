// The IBM PC 8x8 character shapes of code page 437: eight bytes a character,
// one per pixel row from the top, leftmost pixel in the most significant bit.
#pragma once

#include <array>
#include <cstdint>

namespace host {

extern const std::array<std::uint8_t, 2048> kFont8x8;

inline const std::uint8_t* glyph(std::uint8_t character) {
  return &kFont8x8[character * 8u];
}

}  // namespace host
