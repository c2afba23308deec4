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

void PointerSight::writeMove(host::Nanos before, bool exactly, bool forUse) {
  const auto& mouse = host::machine().mouse;
  const host::Point to = exactly ? moved_ : placeMiddle(moved_.x, moved_.y, mouse);
  const host::Input move = host::Input::pointer(to.x, to.y);
  exact_ = to.x == moved_.x && to.y == moved_.y;
  replayed_ = seenPlace(mouse.x, mouse.y);
  const host::Nanos afterUse = lastUse_ ? *lastUse_ + 1 : 0;
  // A use at the instant the inputs held came: one of them may have ended
  // the wait, and the program went on at once. The move goes before the
  // inputs of that wait, though after the moves held (it takes their place)
  // and from the first input after the last use on (a button may be
  // written before it).
  if (forUse && !held_.empty() && heldAt_ == before) {
    auto at = held_.end();
    while (at != held_.begin() && (at - 1)->second.kind != host::Input::Kind::Pointer &&
           (at - 1)->first >= afterUse) {
      --at;
    }
    if (at != held_.end()) {
      const host::Nanos after =
          std::max(afterUse, at == held_.begin() ? beforeHeld_ : (at - 1)->first);
      held_.insert(at, {host::roundestInstant(after, at->first), move});
      return;
    }
  }
  hold(std::max(lastWritten_, host::roundestInstant(std::max(afterUse, lastWritten_), before)),
       move, before);
}

void PointerSight::hold(host::Nanos at, const host::Input& input, host::Nanos came) {
  // Only the last instant's inputs can have ended the wait.
  if (!held_.empty() && came != heldAt_) settle();
  if (held_.empty()) beforeHeld_ = lastWritten_;
  heldAt_ = came;
  lastWritten_ = std::max(lastWritten_, at);
  held_.emplace_back(at, input);
}

void PointerSight::settle() {
  for (const auto& [at, input] : held_) write_(at, input);
  held_.clear();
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
  if (wouldBeSeen()) writeMove(at, false, false);
  // A button is seen only through the press counts: anywhere after their
  // last read or clearing it reaches the next read the same.
  const host::Nanos when =
      input.kind == host::Input::Kind::Button && lastPresses_
          ? host::roundestInstant(std::max(*lastPresses_ + 1, lastWritten_), at)
          : at;
  hold(when, input, at);
}

void PointerSight::wrote(host::Nanos at) {
  settle();
  lastWritten_ = std::max(lastWritten_, at);
}

bool PointerSight::waits() {
  if (held_.empty()) return false;
  settle();
  return true;
}

void PointerSight::used(host::Nanos now, host::PointerUse use) {
  switch (use) {
    case host::PointerUse::Presses:
      lastPresses_ = now;
      return;  // not a use of the position
    case host::PointerUse::Read:
      if (wouldBeSeen()) writeMove(now, false, true);
      break;
    case host::PointerUse::Set: {
      const auto& mouse = host::machine().mouse;
      moved_ = {mouse.x, mouse.y};
      exact_ = true;
      replayed_ = seenPlace(mouse.x, mouse.y);
      break;
    }
    case host::PointerUse::Bounded:
      if (!exact_) writeMove(now, true, true);
      break;
  }
  lastUse_ = now;
}

}  // namespace play
