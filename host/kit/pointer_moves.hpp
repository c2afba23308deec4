// The pointer as the front ends' other pointers move it (game controllers,
// the pointer keys), in the window and on the page alike: each move and each
// press of the left button goes to the machine as the mouse's do, a pointer
// move in driver units, so that a recording holds it as it holds the mouse's
// and replays it exactly.
#pragma once

#include <functional>

#include "host/kit/pointer_grid.hpp"
#include "host/kit/pointer_map.hpp"
#include "host/pc/frontend.hpp"

namespace host {

// The mouse driver's last units across and down: x 0-639, y 0-199.
inline constexpr Point kDriverLast{639, 199};

class PointerMoves {
 public:
  // take: hands an input to the machine. at: where the pointer is, in driver
  // units within the driver's limits, input not yet delivered included.
  PointerMoves(std::function<void(const Input&)> take, std::function<Point()> at);

  // The grid that step() moves on; without one it does nothing.
  void setGrid(const PointerGrid& grid) { grid_ = grid; }
  const PointerGrid& grid() const { return grid_; }
  // To the middle of the next cell across (columns) and down (rows).
  void step(int columns, int rows);
  // By a distance in driver units, within the driver's limits; what is left
  // below a unit is kept for the next move, as long as nothing else moves
  // the pointer in between.
  void moveBy(double x, double y);
  // The left button: down while any of its holders holds it.
  void press();
  void release();
  // The front end lost the keyboard and let go of the buttons itself.
  void letGo() { holders_ = 0; }

 private:
  void moveTo(Point to);

  std::function<void(const Input&)> take_;
  std::function<Point()> at_;
  PointerGrid grid_;
  Point put_{-1, -1};  // where the last move put the pointer
  double exactX_ = 0, exactY_ = 0;
  int holders_ = 0;
};

}  // namespace host
