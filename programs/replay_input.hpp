// A recording replayed in the window: the script's input actions reach the
// machine at their host instants, as in the simulation, paced by the wall
// clock. Other actions (pictures, files) are left out; the script's end, or
// its `quit`, ends the program.
#pragma once

#include "host/pacer.hpp"
#include "host/sim/script.hpp"

namespace programs {

class ReplayInput final : public host::InputSource {
 public:
  explicit ReplayInput(const host::sim::Script& script) : script_(script) {}

  host::Nanos nextAt(host::Nanos now) const override;
  void deliverNext() override;
  // Whether the replay has come to its end.
  bool ended() const { return ended_; }

 private:
  const host::sim::Script& script_;
  std::size_t next_ = 0;
  bool ended_ = false;
};

}  // namespace programs
