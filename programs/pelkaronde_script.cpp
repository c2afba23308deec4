// pelkaronde-script: runs the game in the simulation, fed by a play script.
#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>

#include "game/pelkar.hpp"
#include "host/sim/simulation.hpp"
#include "services/program.hpp"

int main(int argc, char** argv) {
  // Output files go into the script's folder, or into the one --output names.
  std::string outputFolder;
  if (argc == 4 && std::string_view(argv[1]) == "--output") {
    outputFolder = argv[2];
    argv += 2;
    argc -= 2;
  }
  if (argc != 2) {
    std::cerr << "usage: pelkaronde-script [--output FOLDER] SCRIPT\n";
    return 2;
  }
  host::sim::Script script;
  try {
    script = host::sim::loadScript(argv[1], outputFolder);
  } catch (const host::sim::ScriptError& error) {
    std::cerr << error.what() << "\n";
    return 2;
  }
  const auto outcome = host::sim::run(script, [] {
    services::resetProgramState();
    game::PELKAR();
  });
  if (!outcome.error.empty()) std::cerr << outcome.error << "\n";
  std::cout << "ended: " << outcome.reason << " at " << outcome.endedAt / host::kMillisecond
            << " ms\n";
  return outcome.exitCode;
}
