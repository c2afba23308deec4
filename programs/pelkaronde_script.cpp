// pelkaronde-script: runs the game in the simulation, fed by a play script.
#include <iostream>
#include <string>

#include "game/pelkar.hpp"
#include "host/sim/simulation.hpp"
#include "programs/final_score.hpp"
#include "programs/game_files.hpp"
#include "programs/options.hpp"
#include "services/program.hpp"

int main(int argc, char** argv) {
  programs::FileChoices files;
  std::string outputFolder;
  programs::CommandLine line(
      "pelkaronde-script", "SCRIPT",
      "Run the game without a window, in virtual time, fed by a play script. A script\n"
      "without a `dir` line plays on the game's own folders, as the game does.",
      1, 1);
  line.options.push_back({"output", "DIR", "write the script's pictures and files into DIR",
                          [&outputFolder](const std::string& value) {
                            outputFolder = value;
                            return value.empty() ? std::string("wants a folder") : std::string();
                          }});
  programs::addFileOptions(line, files);
  const programs::Reading reading =
      programs::readCommandLine(line, argc, argv, std::cout, std::cerr);
  if (reading.exitStatus) return *reading.exitStatus;

  host::sim::Script script;
  try {
    script = host::sim::loadScript(reading.operands.front(), outputFolder);
  } catch (const host::sim::ScriptError& error) {
    std::cerr << error.what() << "\n";
    return 2;
  }
  std::function<void()> entry = [] {
    services::resetProgramState();
    game::PELKAR();
  };
  if (!script.directoryNamed) {
    host::GameFolders folders;
    if (const std::string problem = programs::findGameFolders(files, argv[0], folders);
        !problem.empty()) {
      std::cerr << "pelkaronde-script: " << problem << "\n";
      return 1;
    }
    if (script.files.empty()) {
      entry = [folders, files, play = entry] {
        programs::useGameFiles(folders, files);
        play();
      };
    } else {
      // A recorded game plays on a scratch copy of these folders.
      script.directory = folders.player;
      script.dataDirectory = folders.data;
    }
  }
  const programs::FinalScore last;
  const auto outcome = host::sim::run(script, entry);
  if (!outcome.error.empty()) std::cerr << outcome.error << "\n";
  if (!outcome.state.empty()) {
    std::cout << "final score: " << last.score() << " level " << last.level() << "\n";
  }
  std::cout << "ended: " << outcome.reason << " at " << outcome.endedAt / host::kMillisecond
            << " ms\n";
  return outcome.exitCode;
}
