// For tests: runs a piece of the program in the simulation, on a freshly
// reset machine, and fails the test unless the piece ends as the test means.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "host/sim/simulation.hpp"
#include "services/program.hpp"
#include "services/text_files.hpp"

namespace host::sim {

// How the test means the body to end: by returning, or stopped inside by a
// run-time error, by the program's end or by the script's end.
enum class BodyEnds { Returning, Stopped };

// Runs body under the script (by default no input and up to a whole day of
// virtual time) as a freshly started program: the machine, its speaker and
// the services' own state reset. Files the body leaves open are dropped
// afterwards, as the program's end does. The test fails unless body ends as
// expected, so checks that the body never reached cannot pass unnoticed.
inline Outcome simulate(const std::function<void()>& body,
                        const std::string& script = kWholeDayScript,
                        BodyEnds expected = BodyEnds::Returning) {
  bool returned = false;
  Script parsed = parseScript(script, ".");
  parsed.keepsTones = true;  // the tests look at what the speaker played
  Outcome outcome = run(parsed, [&] {
    services::resetProgramState();
    body();
    returned = true;
  });
  services::dropOpenFiles();
  if (expected == BodyEnds::Returning && !returned) {
    ADD_FAILURE() << "the body stopped before it returned: " << outcome.reason << " at "
                  << outcome.endedAt / kMillisecond << " ms " << outcome.error;
  } else if (expected == BodyEnds::Stopped && returned) {
    ADD_FAILURE() << "the body returned, but the test meant it to be stopped";
  }
  return outcome;
}

// For a test that means the body to be stopped before it returns.
inline Outcome simulateUntilStopped(const std::function<void()>& body,
                                    const std::string& script = kWholeDayScript) {
  return simulate(body, script, BodyEnds::Stopped);
}

}  // namespace host::sim
