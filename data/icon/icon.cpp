#include "data/icon/icon.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "data/picture/liquid_walk.hpp"
#include "data/picture/pieces.hpp"
#include "data/picture/startup_picture.hpp"
#include "host/sim/simulation.hpp"

namespace icon {
namespace {

constexpr int kLeft = picture::cellLeft(1);
constexpr int kTop = picture::cellTop(1);
constexpr int kWidth = 2 * picture::kCellWidth;
constexpr int kHeight = 2 * picture::kCellHeight;
// Steps of the liquid: through the start piece and the first bend, and a
// little way into the second.
constexpr int kLiquidSteps = 48;

// The ring in the graphics memory: the start piece opening right, then the
// bends down-left, left-up and up-right.
std::vector<std::uint32_t> drawRing() {
  std::vector<std::uint32_t> colours(kWidth * kHeight);
  host::sim::run([&colours] {
    using namespace picture;
    drawStartPiece(kLeft, kTop, kRight);
    drawPipe(kLeft + kCellWidth, kTop, 5);
    drawPipe(kLeft + kCellWidth, kTop + kCellHeight, 7);
    drawPipe(kLeft, kTop + kCellHeight, 6);
    Liquid liquid = startLiquid(kLeft, kTop, kRight);
    runLiquid(liquid, kLiquidSteps);
    const auto& video = host::machine().video;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        colours[y * kWidth + x] =
            host::kGraphicsPalette[host::videoPixel(video.data(), kLeft + x, kTop + y)];
      }
    }
  });
  return colours;
}

// How much of source pixel `s` the destination pixel `d` covers, when `from`
// source pixels are spread over `to` destination pixels.
double overlap(int d, int s, int from, int to) {
  const double scale = static_cast<double>(from) / to;
  const double lo = std::max(d * scale, static_cast<double>(s));
  const double hi = std::min((d + 1) * scale, static_cast<double>(s + 1));
  return std::max(0.0, hi - lo);
}

}  // namespace

host::Picture drawIcon(int size) {
  const std::vector<std::uint32_t> ring = drawRing();
  host::Picture picture{size, size, std::vector<std::uint32_t>(size * size)};
  // Each pixel takes the colours of the screen pixels it covers, weighed by
  // how much of each it covers: small icons stay true to the drawing, large
  // ones keep sharp pixels with blended seams.
  for (int y = 0; y < size; ++y) {
    const double yScale = static_cast<double>(kHeight) / size;
    const int yFirst = static_cast<int>(y * yScale);
    const int yLast = std::min(kHeight - 1, static_cast<int>(std::ceil((y + 1) * yScale)) - 1);
    for (int x = 0; x < size; ++x) {
      const double xScale = static_cast<double>(kWidth) / size;
      const int xFirst = static_cast<int>(x * xScale);
      const int xLast = std::min(kWidth - 1, static_cast<int>(std::ceil((x + 1) * xScale)) - 1);
      double sum[3] = {0, 0, 0};
      double total = 0;
      for (int sy = yFirst; sy <= yLast; ++sy) {
        for (int sx = xFirst; sx <= xLast; ++sx) {
          const double weight = overlap(y, sy, kHeight, size) * overlap(x, sx, kWidth, size);
          const std::uint32_t colour = ring[sy * kWidth + sx];
          for (int c = 0; c < 3; ++c) sum[c] += weight * ((colour >> (16 - 8 * c)) & 0xFF);
          total += weight;
        }
      }
      std::uint32_t pixel = 0;
      for (int c = 0; c < 3; ++c) {
        pixel = (pixel << 8) | static_cast<std::uint32_t>(std::lround(sum[c] / total));
      }
      picture.pixels[y * size + x] = pixel;
    }
  }
  return picture;
}

host::Picture maskableIcon(int size) {
  const int inner = size * 4 / 5;
  const int at = (size - inner) / 2;
  const host::Picture icon = drawIcon(inner);
  host::Picture picture{size, size, std::vector<std::uint32_t>(size * size, icon.pixels[0])};
  for (int y = 0; y < inner; ++y) {
    std::copy_n(icon.pixels.begin() + y * inner, inner,
                picture.pixels.begin() + (y + at) * size + at);
  }
  return picture;
}

}  // namespace icon
