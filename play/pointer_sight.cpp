#include "play/pointer_sight.hpp"

#include <algorithm>

#include "game/grid.hpp"
#include "game/placing.hpp"
#include "host/kit/round_instants.hpp"
#include "host/pc/machine.hpp"

namespace play {
namespace {

// Where v stands among the ascending edges edge(1)..edge(last): 2i before
// the (i+1)th edge, 2i + 1 on it, 2 * last past them all.
template <typename Edge>
int sideOfEdges(int v, int last, Edge edge) {
  for (int i = 1; i <= last; ++i) {
    if (v < edge(i)) return 2 * (i - 1);
    if (v == edge(i)) return 2 * (i - 1) + 1;
  }
  return 2 * last;
}

}  // namespace

int seenPlace(int x, int y) {
  // The game compares the pixel column it makes of x (game::mousePixelX)
  // with the columns' left edges, and y with the rows' top edges, some reads
  // with < and some with <=: the side of every edge, and being on it, decide.
  const int across = sideOfEdges(game::mousePixelX(x), game::grid::kColumns + 1,
                                 [](int column) { return game::grid::cellLeft(column); });
  const int down =
      sideOfEdges(y, game::grid::kRows + 1, [](int row) { return game::grid::cellTop(row); });
  return across * 64 + down;
}

host::Point placeMiddle(int x, int y, const host::MouseDriver& limits) {
  // Across, in pixels; the driver's x is twice the pixel (game::mousePixelX
  // takes an even x to its half).
  const auto middle = [](int v, int last, int lowest, int highest, auto edge) {
    const int side = sideOfEdges(v, last, edge);
    if (side % 2 == 1) return edge(side / 2 + 1);
    const int from = side == 0 ? lowest : edge(side / 2) + 1;
    const int to = side == 2 * last ? highest : edge(side / 2 + 1) - 1;
    return (from + to) / 2;
  };
  const host::Point at{
      2 * middle(game::mousePixelX(x), game::grid::kColumns + 1, 0, host::kScreenWidth - 1,
                 [](int column) { return game::grid::cellLeft(column); }),
      middle(y, game::grid::kRows + 1, 0, host::kScreenHeight - 1,
             [](int row) { return game::grid::cellTop(row); })};
  const bool within =
      at.x >= limits.minX && at.x <= limits.maxX && at.y >= limits.minY && at.y <= limits.maxY;
  if (!within || seenPlace(at.x, at.y) != seenPlace(x, y)) return {x, y};
  return at;
}

bool PointerSight::wouldBeSeen() const {
  const auto& mouse = host::machine().mouse;
  return !exact_ && replayed_ != seenPlace(mouse.x, mouse.y);
}

void PointerSight::writeMove(host::Nanos before, bool exactly) {
  const host::Nanos after = std::max(lastUse_ ? *lastUse_ + 1 : 0, lastWritten_);
  wrote(host::roundestInstant(after, before));
  const auto& mouse = host::machine().mouse;
  const host::Point to = exactly ? moved_ : placeMiddle(moved_.x, moved_.y, mouse);
  write_(lastWritten_, host::Input::pointer(to.x, to.y));
  exact_ = to.x == moved_.x && to.y == moved_.y;
  replayed_ = seenPlace(mouse.x, mouse.y);
}

void PointerSight::input(host::Nanos at, const host::Input& input) {
  if (input.kind == host::Input::Kind::Pointer) {
    // Where the driver will hold it: within its limits.
    const auto& mouse = host::machine().mouse;
    moved_ = {std::clamp(input.x, mouse.minX, std::max(mouse.minX, mouse.maxX)),
              std::clamp(input.y, mouse.minY, std::max(mouse.minY, mouse.maxY))};
    exact_ = false;
    return;
  }
  if (wouldBeSeen()) writeMove(at, false);
  // A button is seen only through the press counts: anywhere after their
  // last read or clearing it reaches the next read the same.
  const host::Nanos when =
      input.kind == host::Input::Kind::Button && lastPresses_
          ? host::roundestInstant(std::max(*lastPresses_ + 1, lastWritten_), at)
          : at;
  wrote(when);
  write_(when, input);
}

void PointerSight::wrote(host::Nanos at) {
  lastWritten_ = std::max(lastWritten_, at);
}

void PointerSight::used(host::Nanos now, host::PointerUse use) {
  switch (use) {
    case host::PointerUse::Presses:
      lastPresses_ = now;
      return;  // not a use of the position
    case host::PointerUse::Read:
      if (wouldBeSeen()) writeMove(now, false);
      break;
    case host::PointerUse::Set: {
      const auto& mouse = host::machine().mouse;
      moved_ = {mouse.x, mouse.y};
      exact_ = true;
      replayed_ = seenPlace(mouse.x, mouse.y);
      break;
    }
    case host::PointerUse::Bounded:
      if (!exact_) writeMove(now, true);
      break;
  }
  lastUse_ = now;
}

}  // namespace play
