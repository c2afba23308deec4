#include "host/kit/pointer_map.hpp"

#include <cstdint>

namespace host {
namespace {

constexpr int kUnitsX = 640, kUnitsY = 200;

// a * b / c rounded down, also below 0.
int scaleDown(std::int64_t a, std::int64_t b, std::int64_t c) {
  const std::int64_t n = a * b;
  return static_cast<int>(n >= 0 ? n / c : -((-n + c - 1) / c));
}

// The output pixel under a window position.
Point outputPixel(const PointerGeometry& g, Point window) {
  if (g.windowW <= 0 || g.windowH <= 0) return window;
  return {scaleDown(window.x, g.outputW, g.windowW), scaleDown(window.y, g.outputH, g.windowH)};
}

}  // namespace

Point driverUnits(const PointerGeometry& g, Point window) {
  const Point p = outputPixel(g, window);
  if (g.picture.w <= 0 || g.picture.h <= 0) return {0, 0};
  return {scaleDown(p.x - g.picture.x, kUnitsX, g.picture.w),
          scaleDown(p.y - g.picture.y, kUnitsY, g.picture.h)};
}

Point windowPoint(const PointerGeometry& g, Point units) {
  // The window position at the middle of the unit, then moved, where points
  // and pixels do not line up with units, onto a position that reads back as
  // that unit (if one does).
  const int px = g.picture.x + scaleDown(2 * units.x + 1, g.picture.w, 2 * kUnitsX);
  const int py = g.picture.y + scaleDown(2 * units.y + 1, g.picture.h, 2 * kUnitsY);
  Point p{px, py};
  if (g.outputW > 0 && g.outputH > 0) {
    p = {scaleDown(px, g.windowW, g.outputW), scaleDown(py, g.windowH, g.outputH)};
  }
  const auto unitX = [&](int x) { return driverUnits(g, {x, p.y}).x; };
  const auto unitY = [&](int y) { return driverUnits(g, {p.x, y}).y; };
  for (int step = 0; step < 4 && unitX(p.x) < units.x; ++step) ++p.x;
  for (int step = 0; step < 4 && unitX(p.x) > units.x && unitX(p.x - 1) >= units.x; ++step) --p.x;
  for (int step = 0; step < 4 && unitY(p.y) < units.y; ++step) ++p.y;
  for (int step = 0; step < 4 && unitY(p.y) > units.y && unitY(p.y - 1) >= units.y; ++step) --p.y;
  return p;
}

bool overPicture(const PointerGeometry& g, Point window) {
  const Point p = outputPixel(g, window);
  return p.x >= g.picture.x && p.x < g.picture.x + g.picture.w && p.y >= g.picture.y &&
         p.y < g.picture.y + g.picture.h;
}

}  // namespace host
