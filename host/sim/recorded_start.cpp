/*
 * Builds the scratch copy and the start's time-of-day offset on construction, and puts both into
 * the shared machine only when stage is called.
 */
#include "host/sim/recorded_start.hpp"

#include "host/pc/machine.hpp"

namespace host::sim {

RecordedStart::RecordedStart(const std::vector<std::filesystem::path>& folders,
                             const Script& script)
    : copy_(folders, script.files), timeOfDay_(startOffset(script.start)) {}

void RecordedStart::stage() const {
  auto& m = machine();
  m.gameDirectory = copy_.path();
  m.timeOfDayOffset = timeOfDay_;
}

}  // namespace host::sim
