// Walks a script's actions in time order, for every front end that plays
// one (the simulation, the window's replay, a resumed game): the instant of
// what comes next, and what it is. A script stops at its `end` line, or,
// without one, as soon as its last action is done.
#pragma once

#include <cstddef>

#include "host/sim/script.hpp"

namespace host::sim {

class ScriptCursor {
 public:
  explicit ScriptCursor(const Script& script) : script_(script) {}

  // The host instant of what comes next: the next action, else the script's
  // end, else `now` (a script without an end stops at once after its last
  // action).
  Nanos nextAt(Nanos now) const {
    if (const Action* a = next()) return a->at;
    return script_.end.value_or(now);
  }
  // The next action, or none once they are all done or the script's end
  // comes first (then the end comes next).
  const Action* next() const {
    if (next_ == script_.actions.size()) return nullptr;
    const Action& a = script_.actions[next_];
    return script_.end && a.at > *script_.end ? nullptr : &a;
  }
  // The next action as a replay on a front end with a real clock takes it:
  // as next(), but none at a `quit`. There the recorded closing ends the
  // replay; the window stays the player's to close.
  const Action* nextInput() const {
    const Action* a = next();
    return a != nullptr && a->kind != ActionKind::Quit ? a : nullptr;
  }
  // Hands nextInput() to the machine (performInput: the actions that write
  // files do nothing here) and steps past it; false, stepping nowhere, when
  // there is none.
  bool performNextInput() {
    const Action* a = nextInput();
    if (a == nullptr) return false;
    advance();
    performInput(*a);
    return true;
  }
  // Steps past the next action.
  void advance() { ++next_; }
  // Back to the first action, for the script played again from its start.
  void rewind() { next_ = 0; }
  // Whether the script has an `end` line (else it stops after its last action).
  bool hasEnd() const { return script_.end.has_value(); }

 private:
  const Script& script_;
  std::size_t next_ = 0;
};

}  // namespace host::sim
