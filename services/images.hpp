// Capturing rectangles of the graphics screen into image buffers and putting
// them back.
#pragma once

#include <cstdint>
#include <vector>

namespace services {

// An array of 16-bit words: width in bits (2 x pixels), height in rows, then
// the rows, four pixels a byte from the left, each row padded to a whole byte.
// Bytes are laid out little-endian within the words.
using ImageBuffer = std::vector<std::uint16_t>;

// Put actions.
constexpr int kPutOr = 0;
constexpr int kPutAnd = 1;
constexpr int kPutInverted = 2;
constexpr int kPutStore = 3;
constexpr int kPutXor = 4;

// Bytes needed for a w x h capture: 4 + ceil(w / 4) x h.
int imageBytes(int width, int height);

void captureImage(int x1, int y1, int x2, int y2, ImageBuffer& buffer);
void putImage(int x, int y, const ImageBuffer& buffer, int action);

}  // namespace services
