#include "host/sdl/layout.hpp"

#include <algorithm>
#include <cmath>

namespace host::sdl {
namespace {

// How much taller than wide a native pixel is drawn: 4:3 stretches the
// 320x200 picture 1.2 times upright, the 640x200 one 2.4 times.
double pixelShape(int nativeW, int nativeH, Aspect aspect) {
  if (aspect == Aspect::square) return 1.0;
  return 3.0 * nativeW / (4.0 * nativeH);
}

SDL_Rect centred(int outW, int outH, int w, int h) {
  return SDL_Rect{(outW - w) / 2, (outH - h) / 2, w, h};
}

}  // namespace

SDL_Rect pictureRect(int outW, int outH, int nativeW, int nativeH, Scaling scaling, Aspect aspect) {
  const double shape = pixelShape(nativeW, nativeH, aspect);
  if (scaling == Scaling::integer && nativeW <= outW && nativeH <= outH) {
    // The largest upright factor that fits, with the across factor nearest
    // the shape that fits too.
    for (int fy = outH / nativeH; fy >= 1; --fy) {
      const int fx = std::min<int>(std::lround(fy / shape), outW / nativeW);
      if (fx >= 1) return centred(outW, outH, nativeW * fx, nativeH * fy);
    }
  }
  // The largest rectangle of the aspect's shape that fits.
  const double wide = nativeW / (nativeH * shape);  // width over height
  int w = outW;
  int h = static_cast<int>(std::lround(outW / wide));
  if (h > outH) {
    h = outH;
    w = static_cast<int>(std::lround(outH * wide));
  }
  return centred(outW, outH, w, h);
}

Factors screenshotFactors(int nativeW, int nativeH, Aspect aspect) {
  constexpr int kMostLines = 1200, kFewestLines = 800;
  const double shape = pixelShape(nativeW, nativeH, aspect);
  Factors best;
  double bestError = 1e9;
  for (int fy = 1; fy * nativeH <= kMostLines; ++fy) {
    const int fx = std::max<int>(1, std::lround(fy / shape));
    const double error = std::abs(static_cast<double>(fy) / fx / shape - 1.0);
    if (error < bestError - 1e-9) {
      bestError = error;
      best = {fx, fy};
    }
  }
  const int times = std::max(1, (kFewestLines + nativeH * best.y - 1) / (nativeH * best.y));
  return {best.x * times, best.y * times};
}

Picture enlarge(const Picture& picture, Factors factors) {
  Picture out;
  out.width = picture.width * factors.x;
  out.height = picture.height * factors.y;
  out.pixels.resize(static_cast<std::size_t>(out.width) * out.height);
  for (int y = 0; y < out.height; ++y) {
    const std::uint32_t* from =
        &picture.pixels[static_cast<std::size_t>(y / factors.y) * picture.width];
    std::uint32_t* to = &out.pixels[static_cast<std::size_t>(y) * out.width];
    for (int x = 0; x < out.width; ++x) to[x] = from[x / factors.x];
  }
  return out;
}

}  // namespace host::sdl
