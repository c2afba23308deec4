// For tests: runs a piece of the program in the simulation.
#pragma once

#include <functional>
#include <string>

#include "host/sim/simulation.hpp"

namespace host::sim {

// Runs body on a freshly reset machine with no input, letting up to a whole
// day of virtual time pass.
inline Outcome simulate(const std::function<void()>& body) {
  return run(body);
}

// Runs body on a freshly reset machine under the script.
inline Outcome simulate(const std::function<void()>& body, const std::string& script) {
  return run(parseScript(script, "."), body);
}

}  // namespace host::sim
