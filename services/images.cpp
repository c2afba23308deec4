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

// The put action on four pixels at once: each is a bitwise operation on a
// pixel's two bits (inverted, 3 - image, is the image's bits flipped).
std::uint8_t combine(std::uint8_t screen, std::uint8_t image, int action) {
  switch (action) {
    case kPutOr:
      return static_cast<std::uint8_t>(screen | image);
    case kPutAnd:
      return static_cast<std::uint8_t>(screen & image);
    case kPutInverted:
      return static_cast<std::uint8_t>(~image);
    case kPutStore:
      return image;
    default:
      return static_cast<std::uint8_t>(screen ^ image);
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
    const std::size_t to = 4 + static_cast<std::size_t>(row) * rowBytes;
    const int y = top + row;
    if (y >= 0 && y < host::kScreenHeight && left >= 0 && left + w - 1 < host::kScreenWidth) {
      // Four pixels a byte from the screen's row, shifted from left's place
      // in its byte to the front; the row's padding past its last pixel is 0.
      const std::uint8_t* screen = videoRow(y) + (left >> 2);
      const int shift = 2 * (left & 3);
      const int bytesLeft = host::kVideoRowBytes - (left >> 2);
      for (int b = 0; b < rowBytes; ++b) {
        const unsigned next = b + 1 < bytesLeft ? screen[b + 1] : 0;
        auto value = static_cast<std::uint8_t>((((screen[b] << 8) | next) << shift) >> 8);
        if (b == rowBytes - 1) value &= pixelBits(0, (w - 1) & 3);
        setByte(buffer, to + b, value);
      }
      continue;
    }
    for (int b = 0; b < rowBytes; ++b) {
      std::uint8_t value = 0;
      for (int k = 0; k < 4 && 4 * b + k < w; ++k) {
        const int x = left + 4 * b + k;
        // Pixels beyond the screen's edges are captured as colour 0.
        const int colour = onScreen(x, y) ? pixelAt(x, y) : 0;
        value = static_cast<std::uint8_t>(value | (colour << (6 - 2 * k)));
      }
      setByte(buffer, to + b, value);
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
  if (w == 0) return;
  // Each row a byte (four pixels) at a time: the image's bytes shifted to
  // x's place in the screen's byte, the row's first and last bytes keeping
  // the screen's pixels outside the image.
  const int shift = 2 * (x & 3);
  const int last = (x & 3) + w - 1;  // the row's last pixel, counted from x's byte
  const int spanBytes = last / 4 + 1;
  for (int row = 0; row < h; ++row) {
    std::uint8_t* screen = videoRow(y + row) + (x >> 2);
    const std::size_t from = 4 + static_cast<std::size_t>(row) * rowBytes;
    unsigned before = 0;  // the image's byte before, whose last pixels shift into this one
    for (int b = 0; b < spanBytes; ++b) {
      const unsigned next = b < rowBytes ? byteAt(buffer, from + b) : 0;
      const auto image = static_cast<std::uint8_t>(((before << 8) | next) >> shift);
      before = next;
      std::uint8_t mask = 0xFF;
      if (b == 0) mask &= pixelBits(x & 3, 3);
      if (b == spanBytes - 1) mask &= pixelBits(0, last & 3);
      mergePixels(screen[b], combine(screen[b], image, action), mask);
    }
  }
}

}  // namespace services
