// A recording replayed in the window as a test replays it: the script's input
// actions reach the machine at their host instants, as in the simulation,
// paced by the window's clock. Other actions (pictures, files) do nothing;
// the script's end, or its `quit`, ends the program.
#pragma once

#include "host/kit/pacer.hpp"
#include "host/pc/host.hpp"
#include "host/sim/script_cursor.hpp"

namespace play {

class ReplayInput final : public host::InputSource {
 public:
  explicit ReplayInput(const host::sim::Script& script) : cursor_(script) {}

  host::Nanos nextAt(host::Nanos now) const override {
    return ended_ ? host::kForever : cursor_.nextAt(now);
  }
  void deliverNext() override {
    if (cursor_.performNextInput()) return;
    ended_ = true;
    host::exitProgram(0);
  }
  // Whether the replay has come to its end.
  bool ended() const { return ended_; }

 private:
  host::sim::ScriptCursor cursor_;
  bool ended_ = false;
};

}  // namespace play
