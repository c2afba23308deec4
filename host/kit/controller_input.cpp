#include "host/kit/controller_input.hpp"

#include <algorithm>
#include <cmath>

namespace host {
namespace {

// A stick this near its middle counts as let go (of 1).
constexpr double kDeadZone = 0.2;
// The pointer's speed, in widths of the picture a second, just past the dead
// zone and at the stick's edge; it grows with the square of the push between,
// so that small pushes place it precisely and a full one crosses the board.
constexpr double kSlowest = 0.04, kFastest = 1.6;
// Driver units in one width of the picture: 640 across; down, the 200 units
// of a height that is three quarters of the width.
constexpr double kUnitsAcross = kDriverLast.x + 1, kUnitsDown = (kDriverLast.y + 1) * 4.0 / 3;
// The moves may come this much sooner than kMovePeriod after the last: a
// front end that ticks once a display's frame (the page's animation frames)
// reads its frames' clock a little short of a whole period now and then.
constexpr Nanos kMoveEarly = 2 * kMillisecond;

unsigned bit(ControllerButton button) {
  return 1u << static_cast<unsigned>(button);
}

}  // namespace

StickSpeed stickSpeed(double x, double y) {
  const double push = std::hypot(x, y);
  if (!(push > kDeadZone)) return {};
  const double past = std::min((push - kDeadZone) / (1 - kDeadZone), 1.0);
  const double widths = kSlowest + (kFastest - kSlowest) * past * past;
  return {widths * kUnitsAcross * x / push, widths * kUnitsDown * y / push};
}

ControllerInput::ControllerInput(PointerMoves& moves, std::function<void(Key)> type)
    : moves_(moves), type_(std::move(type)) {
  setButtonUses(defaultButtonUses());
}

void ControllerInput::setButtonUses(const ButtonUses& uses) {
  actions_.clear();
  for (const std::string& use : uses) actions_.push_back(buttonAction(use));
}

ControllerInput::Pad& ControllerInput::pad(int id) {
  const auto found =
      std::find_if(pads_.begin(), pads_.end(), [id](const Pad& p) { return p.id == id; });
  if (found != pads_.end()) return *found;
  pads_.push_back(Pad{id});
  return pads_.back();
}

bool ControllerInput::clicking(const Pad& pad, const std::vector<ButtonAction>& actions) {
  for (std::size_t i = 0; i < actions.size(); ++i) {
    if (actions[i].click && (pad.down & bit(static_cast<ControllerButton>(i))) != 0) return true;
  }
  return false;
}

void ControllerInput::button(int id, ControllerButton button, bool down) {
  Pad& p = pad(id);
  if (((p.down & bit(button)) != 0) == down) return;
  const bool wasClicking = clicking(p, actions_);
  p.down ^= bit(button);
  // The D-pad moves a cell a press.
  switch (button) {
    case ControllerButton::dpadUp:
      if (down) moves_.step(0, -1);
      return;
    case ControllerButton::dpadDown:
      if (down) moves_.step(0, 1);
      return;
    case ControllerButton::dpadLeft:
      if (down) moves_.step(-1, 0);
      return;
    case ControllerButton::dpadRight:
      if (down) moves_.step(1, 0);
      return;
    default:
      break;
  }
  // A pad holds the left button while any of its buttons that click is down.
  const ButtonAction& action = actions_[static_cast<std::size_t>(button)];
  if (action.click) {
    const bool nowClicking = clicking(p, actions_);
    if (nowClicking && !wasClicking) moves_.press();
    if (!nowClicking && wasClicking) moves_.release();
  } else if (action.key && down) {
    type_(*action.key);
  }
}

void ControllerInput::stick(int id, double x, double y) {
  Pad& p = pad(id);
  p.x = x;
  p.y = y;
  const StickSpeed v = speed();
  const bool pushed = v.x != 0 || v.y != 0;
  starting_ = starting_ || (pushed && !moving_);
  moving_ = pushed;
}

void ControllerInput::gone(int id) {
  const auto found =
      std::find_if(pads_.begin(), pads_.end(), [id](const Pad& p) { return p.id == id; });
  if (found == pads_.end()) return;
  const bool wasClicking = clicking(*found, actions_);
  pads_.erase(found);
  if (wasClicking) moves_.release();
  const StickSpeed v = speed();
  moving_ = v.x != 0 || v.y != 0;
}

StickSpeed ControllerInput::speed() const {
  StickSpeed sum;
  for (const Pad& p : pads_) {
    const StickSpeed v = stickSpeed(p.x, p.y);
    sum.x += v.x;
    sum.y += v.y;
  }
  return sum;
}

void ControllerInput::tick(Nanos wall, bool still) {
  const bool wasMoving = moving_ && !starting_;
  const StickSpeed v = speed();
  moving_ = v.x != 0 || v.y != 0;
  starting_ = false;
  if (!moving_ || !wasMoving || still) {
    lastTick_ = wall;
    return;
  }
  if (wall - lastTick_ < kMovePeriod - kMoveEarly) return;
  const double seconds =
      static_cast<double>(std::min(wall - lastTick_, kLongestMove)) / static_cast<double>(kSecond);
  lastTick_ = wall;
  moves_.moveBy(v.x * seconds, v.y * seconds);
}

}  // namespace host
