// Game controllers, in the window and on the page alike: any number of pads
// at once, each telling its buttons and where its left stick stands. The
// D-pad moves the pointer one grid cell a press, the other buttons do what
// the player set (host/controller_buttons), and the left sticks move the
// pointer, each pad's speed added to the others'. What they do reaches the
// machine as the mouse's moves and buttons and as typed keys, never
// otherwise. A front end only names its pads' buttons and axes in these
// terms, and says when the wall clock has moved on.
#pragma once

#include <functional>
#include <vector>

#include "host/kit/controller_buttons.hpp"
#include "host/kit/pointer_moves.hpp"

namespace host {

// The pointer's speed for a stick pushed to (x, y) (each -1 to 1, down and
// right positive), in driver units a second: nothing near its middle (the
// dead zone), slow just past it, fast at its edge.
struct StickSpeed {
  double x = 0, y = 0;
};
StickSpeed stickSpeed(double x, double y);

class ControllerInput {
 public:
  // The sticks move the pointer at most this often.
  static constexpr Nanos kMovePeriod = kSecond / 60;
  // A stall of the wall clock moves it no further than this.
  static constexpr Nanos kLongestMove = 50 * kMillisecond;

  // type: hands a key to the machine.
  ControllerInput(PointerMoves& moves, std::function<void(Key)> type);

  // What each settable button does; by default defaultButtonUses().
  void setButtonUses(const ButtonUses& uses);

  // Each pad is known by a number of the front end's choosing.
  // A pad's button went down or up; told again as it stands, nothing happens.
  void button(int pad, ControllerButton button, bool down);
  // Where a pad's left stick stands now.
  void stick(int pad, double x, double y);
  // A pad is gone: its left button let go, its stick forgotten.
  void gone(int pad);

  // Moves the pointer for the sticks as they stand, for the wall time since
  // the last move; a stick pushed from its middle starts its moves at the
  // next tick. `still`: the front end is away, and nothing moves.
  void tick(Nanos wall, bool still);
  // The wall time of the next move, kForever while no stick is pushed.
  Nanos nextTick() const { return moving_ ? lastTick_ + kMovePeriod : kForever; }

 private:
  struct Pad {
    int id = 0;
    unsigned down = 0;  // its buttons that are down, a bit each by ControllerButton
    double x = 0, y = 0;
  };

  Pad& pad(int id);
  // The pointer's speed for the sticks as they stand, in driver units a second.
  StickSpeed speed() const;
  static bool clicking(const Pad& pad, const std::vector<ButtonAction>& actions);

  PointerMoves& moves_;
  std::function<void(Key)> type_;
  std::vector<ButtonAction> actions_;  // by ControllerButton
  std::vector<Pad> pads_;
  bool moving_ = false;    // a stick is pushed
  bool starting_ = false;  // since the last tick
  Nanos lastTick_ = 0;
};

}  // namespace host
