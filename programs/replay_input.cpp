#include "programs/replay_input.hpp"

namespace programs {

host::Nanos ReplayInput::nextAt(host::Nanos now) const {
  if (ended_) return host::kForever;
  if (next_ < script_.actions.size()) return script_.actions[next_].at;
  // Without an end line the replay ends right after its last action.
  return script_.end.value_or(now);
}

void ReplayInput::deliverNext() {
  if (next_ < script_.actions.size()) {
    const auto& action = script_.actions[next_++];
    if (action.kind != host::sim::ActionKind::Quit) {
      host::sim::performInput(action);
      return;
    }
  }
  ended_ = true;
  host::exitProgram(0);
}

}  // namespace programs
