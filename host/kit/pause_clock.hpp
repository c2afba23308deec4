// A clock that stands still while paused: a wall clock less the stretches
// spent paused. The front ends that keep real time pace host time by it, so
// that the emulated PC stops while the player is away (the window without
// the focus, the page's tab hidden) and goes on where it stopped.
#pragma once

#include "host/pc/time.hpp"

namespace host {

class PauseClock {
 public:
  // The clock's reading at wall time `wall`.
  Nanos read(Nanos wall) const { return (paused_ ? since_ : wall) - held_; }
  bool paused() const { return paused_; }
  // Stops (on) or restarts the clock at wall time `wall`.
  void pause(bool on, Nanos wall) {
    if (on == paused_) return;
    if (on) {
      since_ = wall;
    } else {
      held_ += wall - since_;
    }
    paused_ = on;
  }
  // Sets the clock back by ns, as if it had been paused that long.
  void holdBack(Nanos ns) { held_ += ns; }

 private:
  bool paused_ = false;
  Nanos since_ = 0;  // wall time at which the pause began
  Nanos held_ = 0;   // the stretches spent paused, added up
};

}  // namespace host
