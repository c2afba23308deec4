// pelkaronde-script: runs the game in the simulation, fed by a play script.
#include <cstdio>
#include <iostream>

#include "game/pelkar.hpp"
#include "host/sim/simulation.hpp"

// Exactly one argument, the script's path, is taken; any other count prints the usage and exits
// with 2, the same code as a script that cannot be read or parsed.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: pelkaronde-script SCRIPT\n";
    return 2;
  }
  host::sim::Script script;
  try {
    script = host::sim::loadScript(argv[1]);
  } catch (const host::sim::ScriptError& error) {
    std::cerr << error.what() << "\n";
    return 2;
  }
  const auto outcome = host::sim::run(script, game::PELKAR);
  if (!outcome.error.empty()) std::cerr << outcome.error << "\n";
  // The end time is printed in whole milliseconds, and the run's own exit code becomes the
  // program's.
  std::cout << "ended: " << outcome.reason << " at " << outcome.endedAt / host::kMillisecond
            << " ms\n";
  return outcome.exitCode;
}
