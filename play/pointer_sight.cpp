#include "play/pointer_sight.hpp"

#include <algorithm>

#include "game/grid.hpp"
#include "game/placing.hpp"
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

bool PointerSight::wouldBeSeen() const {
  if (!held_) return false;
  const auto& mouse = host::machine().mouse;
  return replayed_ != seenPlace(mouse.x, mouse.y);
}

host::Nanos roundestInstant(host::Nanos from, host::Nanos to) {
  for (host::Nanos unit = host::kSecond; unit > 1; unit /= 10) {
    if (const host::Nanos t = to / unit * unit; t >= from) return t;
  }
  return to;
}

void PointerSight::writeHeld(host::Nanos before) {
  const host::Nanos after = std::max(lastUse_ ? *lastUse_ + 1 : 0, lastWritten_);
  wrote(roundestInstant(after, before));
  write_(lastWritten_, *held_);
  held_.reset();
  const auto& mouse = host::machine().mouse;
  replayed_ = seenPlace(mouse.x, mouse.y);
}

void PointerSight::input(host::Nanos at, const host::Input& input) {
  if (input.kind == host::Input::Kind::Pointer) {
    held_ = input;
    return;
  }
  if (wouldBeSeen()) writeHeld(at);
  wrote(at);
  write_(at, input);
}

void PointerSight::wrote(host::Nanos at) {
  lastWritten_ = std::max(lastWritten_, at);
}

void PointerSight::used(host::Nanos now, host::PointerUse use) {
  switch (use) {
    case host::PointerUse::Read:
      if (wouldBeSeen()) writeHeld(now);
      break;
    case host::PointerUse::Set: {
      held_.reset();
      const auto& mouse = host::machine().mouse;
      replayed_ = seenPlace(mouse.x, mouse.y);
      break;
    }
    case host::PointerUse::Bounded:
      if (held_) writeHeld(now);
      break;
  }
  lastUse_ = now;
}

}  // namespace play
