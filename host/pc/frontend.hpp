// A front end drives the emulated PC: it keeps host time, sleeps, delivers
// input, and shows the screen. The window and the simulation are the two.
#pragma once

#include <functional>

#include "host/pc/listeners.hpp"
#include "host/pc/machine.hpp"
#include "host/pc/time.hpp"

namespace host {

class FrontEnd {
 public:
  virtual ~FrontEnd() = default;
  virtual Nanos now() = 0;
  // Waits until now() >= deadline or wake() is true; see host::sleepUntil.
  virtual void sleepUntil(Nanos deadline, const std::function<bool()>& wake) = 0;
  // Lets host time run on by ns for screen pacing; the window may gather
  // many short paces into one sleep.
  virtual void pace(Nanos ns) { sleepUntil(now() + ns, {}); }
  // How close two empty polls must come to count as made at the same
  // instant. Virtual time stands still between waits, so the simulation asks
  // for the very same instant; a real clock always moves on a little, so the
  // window counts any poll within a millisecond of the last.
  virtual Nanos pollInstant() const { return 0; }
  // The wait of an empty poll made again at once: a polling loop that finds
  // nothing. The window may let such a loop doze until input comes.
  virtual void idle(Nanos deadline) { sleepUntil(deadline, {}); }
  virtual void pointerMovedByProgram() {}
};

// ---- input, as the front ends deliver it ----

// A key typed: into the type-ahead buffer, or dropped (with the bell) when full.
void typeKey(Key key);
// The pointer moved to driver units (x 0-639, y 0-199); the driver's limits apply.
void movePointer(int x, int y);
// A button went down (0 left, 1 right, 2 middle) or up.
void pressButton(int button, bool down);

// Input as it reaches the machine, for a recording of the game.
struct Input {
  enum class Kind { Key, Pointer, Button, Close };
  Kind kind = Kind::Key;
  Key key;           // Key
  int x = 0, y = 0;  // Pointer: driver units as given, before the limits
  int button = 0;    // Button: 0 left, 1 right, 2 middle
  bool down = false;

  friend bool operator==(const Input&, const Input&) = default;

  static Input typed(Key k) {
    Input i;
    i.key = k;
    return i;
  }
  static Input pointer(int px, int py) {
    Input i;
    i.kind = Kind::Pointer;
    i.x = px;
    i.y = py;
    return i;
  }
  static Input buttonChange(int b, bool isDown) {
    Input i;
    i.kind = Kind::Button;
    i.button = b;
    i.down = isDown;
    return i;
  }
  static Input close() {
    Input i;
    i.kind = Kind::Close;
    return i;
  }
};
// Hands an input to the machine: a key typed, the pointer moved, a button
// changed, or the program closed. Every front end's input reaches the
// machine through here, the player's and a replayed recording's alike.
void deliverInput(const Input& input);
// Tells the listener of every input at the host instant it reaches the
// machine: each key typed, each pointer move and button change that changed
// the mouse driver, and the player's closing of the program; until the
// subscription ends.
[[nodiscard]] Subscription listenToInput(std::function<void(Nanos, const Input&)> listener);
// Calls the watcher as every wait of the program begins, so that a program can
// follow what the game holds over time without a poll of its own; until the
// subscription ends.
[[nodiscard]] Subscription watchWaits(std::function<void()> watcher);
// Calls the watcher after each use the program makes of the mouse driver's
// position (host::pointerUsed): what a recording needs to know which of the
// pointer's moves the program saw; until the subscription ends.
enum class PointerUse;
[[nodiscard]] Subscription watchPointerUse(std::function<void(PointerUse)> watcher);
// The player closed the program (the window's close button): ends it with
// status 0 at this host instant.
[[noreturn]] void closeProgram();

// Installs the front end for the program about to run and resets the machine.
void attachFrontEnd(FrontEnd* frontEnd);

// Runs a program's entry point under the attached front end. Returns the
// exit status; a run-time error is passed on to the caller.
int runProgram(const std::function<void()>& entry);

}  // namespace host
