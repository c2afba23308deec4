// Where a front end's pointer lies in the mouse driver's units, and back:
// the picture's 4:3 rectangle covers x 0-639 and y 0-199 wherever it lies in
// the window or page, however large, and whatever its pixels per point.
#pragma once

namespace host {

struct Rect {
  int x, y, w, h;
};

struct PointerGeometry {
  Rect picture;          // in output pixels
  int windowW, windowH;  // the window's size in its own coordinates (points)
  int outputW, outputH;  // the renderer's size in pixels
};

struct Point {
  int x, y;
  bool operator==(const Point&) const = default;
};

// Driver units of a window position; outside the picture they run beyond
// 0-639 and 0-199 (the driver's limits then hold the pointer at the edge).
Point driverUnits(const PointerGeometry& g, Point window);
// The window position at the middle of a driver position.
Point windowPoint(const PointerGeometry& g, Point units);
// Whether a window position lies over the picture.
bool overPicture(const PointerGeometry& g, Point window);

}  // namespace host
