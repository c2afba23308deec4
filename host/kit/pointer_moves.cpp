/*
 * Turns grid steps, fractional moves and left-button holds into machine inputs through take_, and
 * reads the position through at_. put_ and exactX_/exactY_ remember where the last move left the
 * pointer, so moveBy keeps remainders below a unit.
 */
#include "host/kit/pointer_moves.hpp"

#include <algorithm>
#include <cmath>

namespace host {

PointerMoves::PointerMoves(std::function<void(const Input&)> take, std::function<Point()> at)
    : take_(std::move(take)), at_(std::move(at)) {}

void PointerMoves::moveTo(Point to) {
  put_ = to;
  exactX_ = to.x;
  exactY_ = to.y;
  if (to != at_()) take_(Input::pointer(to.x, to.y));
}

void PointerMoves::step(int columns, int rows) {
  moveTo(nextCell(grid_, at_(), columns, rows));
}

void PointerMoves::moveBy(double x, double y) {
  const Point at = at_();
  // Something else moved the pointer, so the kept remainder is dropped and counting restarts at
  // its position.
  if (at != put_) {
    exactX_ = at.x;
    exactY_ = at.y;
  }
  exactX_ = std::clamp(exactX_ + x, 0.0, static_cast<double>(kDriverLast.x));
  exactY_ = std::clamp(exactY_ + y, 0.0, static_cast<double>(kDriverLast.y));
  const Point to{static_cast<int>(std::floor(exactX_)), static_cast<int>(std::floor(exactY_))};
  put_ = to;
  if (to != at) take_(Input::pointer(to.x, to.y));
}

void PointerMoves::press() {
  // Only the first holder sends the button down and only the last release sends it up.
  if (holders_++ == 0) take_(Input::buttonChange(0, true));
}

void PointerMoves::release() {
  if (holders_ == 0) return;
  if (--holders_ == 0) take_(Input::buttonChange(0, false));
}

}  // namespace host
