// A front end on which the program can be shown from a recording as well as
// played: a replay watched as a film, a game resumed where it stopped. The
// window and the page are such front ends; the viewer and the resumption
// (play/) work the same on both through this.
#pragma once

#include <functional>
#include <string>

#include "host/kit/key_events.hpp"
#include "host/kit/pacer.hpp"
#include "host/pc/frontend.hpp"

namespace host {

// How host time is paced while a recording is shown: at another speed than
// the front end's clock, or run up to an instant at once. The front end asks
// it instead of following its own clock (its wall clock less the stretches
// spent away), and keeps no other pacing rule meanwhile.
class Pace {
 public:
  virtual ~Pace() = default;
  // The host instant reached when the front end's clock reads `clock`; host
  // time is at `now`.
  virtual Nanos reached(Nanos clock, Nanos now) = 0;
  // The clock time until host instant t is reached.
  virtual Nanos until(Nanos t, Nanos clock, Nanos now) = 0;
  // Host time fell behind by more than it may (a stall, a slow machine):
  // the pace lets `ns` of its time go by unplayed, rather than fast-forward.
  virtual void holdBack(Nanos /*ns*/) {}
};

// A key pressed while a film is shown, in the front ends' common terms; or
// the player asking to close (the window's close button, the page's).
struct StageKey {
  KeyName name = KeyName::other;
  char typed = 0;  // the character a key of text types (' ' for Space)
  bool shift = false;
  bool repeat = false;
  bool close = false;
};

class Stage : public FrontEnd {
 public:
  // Input from elsewhere, or none for the player's.
  virtual void setSource(InputSource* source) = 0;
  // Paces host time by `pace`, or by the front end's own clock with none;
  // host time goes on from where it is either way.
  virtual void setPace(Pace* pace) = 0;
  // Host time back to 0, for the program run again from its start.
  virtual void restart() = 0;
  // Waits up to `most` of wall time for events with host time standing
  // still, showing frames and taking events as a wait does.
  virtual void holdStill(Nanos most) = 0;
  // What the front end calls the program when it has no message to show.
  virtual void setTitle(const std::string& title) = 0;
  // While set, the keys pressed and the asking to close go to `keys` first;
  // those it returns true for go no further. The front end's own keys are
  // offered too.
  virtual void setKeyHook(std::function<bool(const StageKey&)> keys) = 0;
};

}  // namespace host
