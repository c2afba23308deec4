// Host time on a front end with a real clock (the window, the page), kept by
// the simulation's rules exactly: it moves only in the program's waits, by
// the same amounts, and input reaches the machine inside a wait at the host
// instant the front end took it, where the simulation would perform a
// script's action. So the same input at the same host instants gives the
// same game on every front end, and a recording of what reached the machine
// replays exactly. The front end supplies only its clock, its sleep and its
// events; the pacer decides when host time moves and when input goes in.
#pragma once

#include <algorithm>
#include <atomic>
#include <deque>
#include <functional>
#include <optional>

#include "host/pc/frontend.hpp"

namespace host {

// A frame at most this often, as a display refreshes.
inline constexpr Nanos kFramePeriod = kSecond / 60;
// Host time may run ahead of the wall clock by this much before the front
// end sleeps: a loop of short waits (a poll loop's milliseconds, a screen's
// scan lines) then runs a frame's worth at a time and sleeps once, instead
// of waking for every millisecond.
inline constexpr Nanos kPaceLead = kFramePeriod;
// Host time may fall behind the wall clock by this much (a stall, a slow
// machine) and then catches up; beyond it the wall clock is held back, so
// that a long stop is not followed by a fast-forward.
inline constexpr Nanos kMostBehind = 250 * kMillisecond;

// Input from elsewhere than the player: a recording being replayed. While a
// front end has one, the player's keys and pointer are not taken.
class InputSource {
 public:
  virtual ~InputSource() = default;
  // The host instant of the next input; kForever when none is left. `now`
  // is host time, for a source that ends at once when it runs out.
  virtual Nanos nextAt(Nanos now) const = 0;
  // Hands the next input to the machine, at host time nextAt().
  virtual void deliverNext() = 0;
};

class Pacer {
 public:
  // What the front end supplies.
  class Clock {
   public:
    virtual ~Clock() = default;
    // The host instant the front end's wall clock has reached (standing
    // still while the front end is away), and holding it back by ns.
    virtual Nanos reached() = 0;
    virtual void holdBack(Nanos ns) = 0;
    // Whether the emulated PC stands still (the front end is away).
    virtual bool away() = 0;
    // Sleeps until the wall clock reaches host instant target, or less when
    // an event comes (taken as input with take()) or the front end has work
    // of its own.
    virtual void sleep(Nanos target) = 0;
    // Takes the events waiting, now and then while running ahead or catching
    // up (always when forced); true when input was taken.
    virtual bool takeEvents(bool force) = 0;
    // Shows a frame if one is due.
    virtual void showFrame() = 0;
    // The instant of the next key repeat (kForever when none), and the
    // repeat itself, taken with take().
    virtual Nanos nextRepeat() = 0;
    virtual void repeat(Nanos at) = 0;
    // Whether the front end keeps no wall clock (the simulation): reached()
    // is always kForever, it is never away, it sleeps, takes and shows
    // nothing, and no key repeats. Its waits then come to what the
    // pacer's loop makes of those answers without its asking them.
    virtual bool keepsNoTime() { return false; }
  };

  Pacer(Clock& clock, InputSource* source) : clock_(clock), source_(source) {}

  Nanos now() const { return now_; }
  // Host time as last published, for other threads (the sound output).
  Nanos publishedNow() const { return published_.load(std::memory_order_relaxed); }
  // Input from elsewhere from now on, or none for the player's.
  void setSource(InputSource* source) { source_ = source; }
  // Host time back to 0 and nothing taken: for the program run again from
  // its start.
  void restart() {
    setNow(0);
    floor_ = 0;
    pending_.clear();
    takingAt_ = 0;
  }
  // Whether the player's input is taken (no recording is being replayed).
  bool takesPlayerInput() const { return source_ == nullptr; }

  // The host instant given to the input taken from now on: where the wall
  // clock stands when the front end takes its events.
  void takingAt(Nanos t) { takingAt_ = t; }
  Nanos takingAt() const { return takingAt_; }
  // Input taken from the player, to reach the machine in the next wait.
  // While a recording is replayed only the asking to close is taken.
  void take(const Input& input) {
    if (source_ != nullptr && input.kind != Input::Kind::Close) return;
    pending_.push_back(Pending{input, takingAt_});
  }
  std::size_t taken() const { return pending_.size(); }
  // The last input of that kind taken and not yet handed to the machine.
  std::optional<Input> lastTaken(Input::Kind kind) const {
    for (auto p = pending_.rbegin(); p != pending_.rend(); ++p) {
      if (p->input.kind == kind) return p->input;
    }
    return std::nullopt;
  }

  // The wait of FrontEnd::sleepUntil. Input goes in at host instant t only
  // where the simulation would perform a script action at t: at a step where
  // wake() is false, with t <= deadline, and never at an instant that an
  // earlier wait has already let pass without input.
  void sleepUntil(Nanos deadline, const std::function<bool()>& wake) {
    if (source_ != nullptr && clock_.keepsNoTime() && pending_.empty()) {
      // A wait that nothing wakes and no input comes into before its
      // deadline, the simulation's scan lines among them: the loop's last
      // step at once. Inline: a replay makes some 50,000 of them a minute.
      if (!wake && source_->nextAt(now_) > deadline) {
        setNow(std::max(now_, deadline));
        if (deadline < kForever) floor_ = std::max(floor_, deadline + 1);
        return;
      }
      sleepOnNoClock(deadline, wake);
    } else {
      sleepOnClock(deadline, wake);
    }
  }

 private:
  struct Pending {
    Input input;
    Nanos taken = 0;  // host instant at which the front end took it
  };

  // sleepUntil on the front end's clock, and on a clock that keeps no time.
  void sleepOnClock(Nanos deadline, const std::function<bool()>& wake);
  void sleepOnNoClock(Nanos deadline, const std::function<bool()>& wake);

  void setNow(Nanos t) {
    now_ = t;
    published_.store(t, std::memory_order_relaxed);
  }

  Clock& clock_;
  InputSource* source_;
  Nanos now_ = 0;
  // The earliest instant at which input may reach the machine without
  // breaking the simulation's order.
  Nanos floor_ = 0;
  std::atomic<Nanos> published_{0};
  std::deque<Pending> pending_;
  Nanos takingAt_ = 0;
};

}  // namespace host
