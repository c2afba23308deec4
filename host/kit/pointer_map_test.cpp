#include "host/kit/pointer_map.hpp"

#include <gtest/gtest.h>

namespace host {
namespace {

// A window of w x h points at `scale` pixels a point, showing the picture in
// the largest 4:3 rectangle, centred.
PointerGeometry geometry(int w, int h, int scale) {
  const int ow = w * scale, oh = h * scale;
  int pw = ow, ph = ow * 3 / 4;
  if (ph > oh) {
    ph = oh;
    pw = oh * 4 / 3;
  }
  return {Rect{(ow - pw) / 2, (oh - ph) / 2, pw, ph}, w, h, ow, oh};
}

TEST(PointerMap, WindowPositionsInDriverUnits) {
  struct Case {
    PointerGeometry g;
    Point window, units;
    bool over;
  };
  const Case cases[] = {
      {geometry(960, 720, 1), {0, 0}, {0, 0}, true},
      {geometry(960, 720, 1), {959, 719}, {639, 199}, true},
      {geometry(960, 720, 1), {480, 360}, {320, 100}, true},
      // Black bars left and right: the picture starts at x 160.
      {geometry(1280, 720, 1), {160, 0}, {0, 0}, true},
      {geometry(1280, 720, 1), {159, 0}, {-1, 0}, false},
      {geometry(1280, 720, 1), {1119, 719}, {639, 199}, true},
      {geometry(1280, 720, 1), {1120, 300}, {640, 83}, false},
      // Black bars above and below: the picture starts at y 200.
      {geometry(800, 1000, 1), {400, 199}, {320, -1}, false},
      {geometry(800, 1000, 1), {400, 200}, {320, 0}, true},
      {geometry(800, 1000, 1), {799, 799}, {639, 199}, true},
      // Two pixels a point: the same place in the picture.
      {geometry(960, 720, 2), {480, 360}, {320, 100}, true},
      {geometry(1280, 720, 2), {1119, 719}, {639, 199}, true},
      // The smallest window: two units a pixel across.
      {geometry(320, 240, 1), {1, 1}, {2, 0}, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(driverUnits(c.g, c.window), c.units) << c.window.x << "," << c.window.y;
    EXPECT_EQ(overPicture(c.g, c.window), c.over) << c.window.x << "," << c.window.y;
  }
}

TEST(PointerMap, ProgramMovesLandOnTheirUnit) {
  // Wherever the picture has at least a point a unit, putting the pointer
  // on a unit and reading it back gives that unit.
  for (const auto& g : {geometry(960, 720, 1), geometry(1280, 720, 1), geometry(800, 1000, 1),
                        geometry(1280, 960, 2), geometry(2000, 1200, 1),
                        // one and a half pixels a point
                        PointerGeometry{Rect{0, 0, 1500, 1125}, 1000, 750, 1500, 1125}}) {
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 640; ++x) {
        const Point back = driverUnits(g, windowPoint(g, {x, y}));
        ASSERT_EQ(back, (Point{x, y})) << g.windowW << "x" << g.windowH;
      }
    }
  }
}

}  // namespace
}  // namespace host
