// For tests: runs a piece of the program in the simulation.
#pragma once

#include <functional>
#include <string>

#include "host/sim/simulation.hpp"

namespace host::sim {

// Runs body on a freshly reset machine under the script (by default one that
// lets a whole day of virtual time pass).
inline Outcome simulate(const std::function<void()>& body,
                        const std::string& script = "end 86400000") {
  const Script parsed = parseScript(script, ".");
  return run(parsed, body);
}

}  // namespace host::sim
