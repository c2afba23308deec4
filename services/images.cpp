#include "services/images.hpp"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

#include "services/errors.hpp"
#include "services/video_memory.hpp"

namespace services {
namespace {

// The most bytes a row of an image on the screen takes, and one more for
// a row shifted across a byte's edge.
constexpr int kMostRowBytes = host::kVideoRowBytes + 1;

// Bytes from..from + n - 1 of the buffer into `bytes`, and back: on a
// little-endian machine the words hold their bytes in the buffer's order,
// elsewhere each byte is its word's low or high half.
void loadBytes(const ImageBuffer& buffer, std::size_t from, int n, std::uint8_t* bytes) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(bytes, reinterpret_cast<const std::uint8_t*>(buffer.data()) + from,
                static_cast<std::size_t>(n));
  } else {
    for (std::size_t i = from; i < from + static_cast<std::size_t>(n); ++i) {
      bytes[i - from] = static_cast<std::uint8_t>(buffer[i / 2] >> (8 * (i % 2)));
    }
  }
}
void storeBytes(ImageBuffer& buffer, std::size_t to, int n, const std::uint8_t* bytes) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(reinterpret_cast<std::uint8_t*>(buffer.data()) + to, bytes,
                static_cast<std::size_t>(n));
  } else {
    for (std::size_t i = to; i < to + static_cast<std::size_t>(n); ++i) {
      auto& word = buffer[i / 2];
      const int shift = 8 * static_cast<int>(i % 2);
      word = static_cast<std::uint16_t>((word & ~(0xFF << shift)) | (bytes[i - to] << shift));
    }
  }
}

// The top n bits of a word (n from 0 to 64).
std::uint64_t topBits(int n) {
  return n == 0 ? 0 : ~std::uint64_t{0} << (64 - n);
}

// Eight bytes as one word, the first in the top byte: a run of 32 pixels,
// the leftmost in the top bits. And back.
std::uint64_t wordAt(const std::uint8_t* bytes) {
  std::uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
  return word;
}
void setWord(std::uint8_t* bytes, std::uint64_t word) {
  if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
  std::memcpy(bytes, &word, sizeof word);
}

// Puts the image's rows with the put action `combine`, the image shifted
// to x's place in the screen's byte, and the screen's pixels on either side
// of it kept: a row that spans eight bytes or fewer (32 pixels) as one
// word, a wider one a byte (four pixels) at a time. A word's bytes past the
// span are written back as they were read (the graphics memory goes on for
// eight bytes from any byte of a row).
template <typename Combine>
void putRows(int x, int y, int w, int h, const ImageBuffer& buffer, Combine combine) {
  const int rowBytes = (w + 3) / 4;
  const int shift = 2 * (x & 3);
  const int last = (x & 3) + w - 1;  // the row's last pixel, counted from x's byte
  const int spanBytes = last / 4 + 1;
  // The span's pixels in its word, for a span of eight bytes or fewer.
  const std::uint64_t span = spanBytes <= 8 ? topBits(2 * (last + 1)) & ~topBits(shift) : 0;
  const std::uint8_t firstMask = pixelBits(x & 3, 3), lastMask = pixelBits(0, last & 3);
  std::uint8_t image[kMostRowBytes + 1] = {};
  for (int row = 0; row < h; ++row) {
    loadBytes(buffer, 4 + static_cast<std::size_t>(row) * rowBytes, rowBytes, image + 1);
    std::uint8_t* screen = videoRow(y + row) + (x >> 2);
    if (spanBytes <= 8) {
      // Past the row's bytes, image[] holds 0s.
      const std::uint64_t put = wordAt(image + 1) >> shift;
      const std::uint64_t was = wordAt(screen);
      setWord(screen, (was & ~span) | (combine(was, put) & span));
      continue;
    }
    // image[0] and image[rowBytes + 1] are 0: nothing shifts in from beyond the row.
    image[rowBytes + 1] = 0;
    const auto shifted = [&image, shift](int b) {
      return static_cast<std::uint8_t>(((image[b] << 8) | image[b + 1]) >> shift);
    };
    mergePixels(screen[0], combine(screen[0], shifted(0)), firstMask);
    for (int b = 1; b < spanBytes - 1; ++b) screen[b] = combine(screen[b], shifted(b));
    const int end = spanBytes - 1;
    mergePixels(screen[end], combine(screen[end], shifted(end)), lastMask);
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
  std::uint8_t bytes[kMostRowBytes];
  for (int row = 0; row < h; ++row) {
    const int y = top + row;
    if (y >= 0 && y < host::kScreenHeight && left >= 0 && left + w - 1 < host::kScreenWidth) {
      // Four pixels a byte from the screen's row, shifted from left's place
      // in its byte to the front; the row's padding past its last pixel is 0.
      const std::uint8_t* screen = videoRow(y) + (left >> 2);
      const int shift = 2 * (left & 3);
      const int bytesLeft = host::kVideoRowBytes - (left >> 2);
      if (rowBytes < 8) {
        // The row, and the byte after it on the screen, as one word.
        setWord(bytes, (wordAt(screen) << shift) & topBits(2 * w));
      } else {
        for (int b = 0; b < rowBytes; ++b) {
          const unsigned next = b + 1 < bytesLeft ? screen[b + 1] : 0;
          bytes[b] = static_cast<std::uint8_t>((((screen[b] << 8) | next) << shift) >> 8);
        }
        bytes[rowBytes - 1] &= pixelBits(0, (w - 1) & 3);
      }
    } else {
      for (int b = 0; b < rowBytes; ++b) {
        std::uint8_t value = 0;
        for (int k = 0; k < 4 && 4 * b + k < w; ++k) {
          const int x = left + 4 * b + k;
          // Pixels beyond the screen's edges are captured as colour 0.
          const int colour = onScreen(x, y) ? pixelAt(x, y) : 0;
          value = static_cast<std::uint8_t>(value | (colour << (6 - 2 * k)));
        }
        bytes[b] = value;
      }
    }
    storeBytes(buffer, 4 + static_cast<std::size_t>(row) * rowBytes, rowBytes, bytes);
  }
}

void putImage(int x, int y, const ImageBuffer& buffer, int action) {
  if (action < kPutOr || action > kPutXor || buffer.size() < 2) {
    fail(kIllegalFunctionCall, "putImage");
  }
  const int w = buffer[0] / 2;
  const int h = buffer[1];
  const bool fitsScreen = x >= 0 && y >= 0 && x + w - 1 < 320 && y + h - 1 < 200;
  const bool fitsBuffer = static_cast<long>(buffer.size()) * 2 >= imageBytes(w, h);
  if (!fitsScreen || !fitsBuffer) fail(kIllegalFunctionCall, "putImage");
  if (w == 0) return;
  // Each action is a bitwise operation on a pixel's two bits, so on a
  // byte's or a word's pixels at once (inverted, 3 - image, is the image's
  // bits flipped).
  switch (action) {
    case kPutOr:
      return putRows(x, y, w, h, buffer, [](auto s, auto i) { return decltype(i)(s | i); });
    case kPutAnd:
      return putRows(x, y, w, h, buffer, [](auto s, auto i) { return decltype(i)(s & i); });
    case kPutInverted:
      return putRows(x, y, w, h, buffer, [](auto, auto i) { return decltype(i)(~i); });
    case kPutStore:
      return putRows(x, y, w, h, buffer, [](auto, auto i) { return i; });
    default:
      return putRows(x, y, w, h, buffer, [](auto s, auto i) { return decltype(i)(s ^ i); });
  }
}

}  // namespace services
