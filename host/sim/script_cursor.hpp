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
  // Steps past the next action.
  void advance() { ++next_; }
  // Whether the script has an `end` line (else it stops after its last action).
  bool hasEnd() const { return script_.end.has_value(); }
  std::size_t position() const { return next_; }

 private:
  const Script& script_;
  std::size_t next_ = 0;
};

}  // namespace host::sim
