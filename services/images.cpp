#include "services/images.hpp"

#include <algorithm>
#include <cstdlib>

#include "services/errors.hpp"
#include "services/video_memory.hpp"

namespace services {
namespace {

std::uint8_t byteAt(const ImageBuffer& buffer, std::size_t i) {
  return static_cast<std::uint8_t>(buffer[i / 2] >> (8 * (i % 2)));
}

void setByte(ImageBuffer& buffer, std::size_t i, std::uint8_t value) {
  auto& word = buffer[i / 2];
  const int shift = 8 * static_cast<int>(i % 2);
  word = static_cast<std::uint16_t>((word & ~(0xFF << shift)) | (value << shift));
}

int combine(int screen, int image, int action) {
  switch (action) {
    case kPutOr:
      return screen | image;
    case kPutAnd:
      return screen & image;
    case kPutInverted:
      return 3 - image;
    case kPutStore:
      return image;
    default:
      return screen ^ image;
  }
}

}  // namespace

int imageBytes(int width, int height) {
  return 4 + (width + 3) / 4 * height;
}

void captureImage(int x1, int y1, int x2, int y2, ImageBuffer& buffer) {
  const int w = std::abs(x2 - x1) + 1;
  const int h = std::abs(y2 - y1) + 1;
  const int left = std::min(x1, x2), top = std::min(y1, y2);
  if (static_cast<long>(buffer.size()) * 2 < imageBytes(w, h)) {
    fail(kIllegalFunctionCall, "captureImage");
  }
  buffer[0] = static_cast<std::uint16_t>(2 * w);
  buffer[1] = static_cast<std::uint16_t>(h);
  const int rowBytes = (w + 3) / 4;
  for (int row = 0; row < h; ++row) {
    for (int b = 0; b < rowBytes; ++b) {
      std::uint8_t value = 0;
      for (int k = 0; k < 4 && 4 * b + k < w; ++k) {
        const int x = left + 4 * b + k, y = top + row;
        // Pixels beyond the screen's edges are captured as colour 0.
        const int colour = onScreen(x, y) ? pixelAt(x, y) : 0;
        value = static_cast<std::uint8_t>(value | (colour << (6 - 2 * k)));
      }
      setByte(buffer, 4 + static_cast<std::size_t>(row) * rowBytes + b, value);
    }
  }
}

void putImage(int x, int y, const ImageBuffer& buffer, int action) {
  if (action < kPutOr || action > kPutXor || buffer.size() < 2) {
    fail(kIllegalFunctionCall, "putImage");
  }
  const int w = buffer[0] / 2;
  const int h = buffer[1];
  const int rowBytes = (w + 3) / 4;
  const bool fitsScreen = x >= 0 && y >= 0 && x + w - 1 < 320 && y + h - 1 < 200;
  const bool fitsBuffer = static_cast<long>(buffer.size()) * 2 >= imageBytes(w, h);
  if (!fitsScreen || !fitsBuffer) fail(kIllegalFunctionCall, "putImage");
  for (int row = 0; row < h; ++row) {
    for (int col = 0; col < w; ++col) {
      const std::uint8_t value =
          byteAt(buffer, 4 + static_cast<std::size_t>(row) * rowBytes + col / 4);
      const int image = (value >> (6 - 2 * (col % 4))) & 3;
      plot(x + col, y + row, combine(pixelAt(x + col, y + row), image, action));
    }
  }
}

}  // namespace services
