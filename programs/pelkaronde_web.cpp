// pelkaronde on a web page: the game compiled to WebAssembly, in the
// browser front end. The page shows how the program ended.
#include <exception>
#include <string>

#include "host/fatal.hpp"
#include "host/speaker.hpp"
#include "host/wall_clock.hpp"
#include "host/web/browser.hpp"
#include "programs/game_grid.hpp"
#include "screens/pelkar.hpp"
#include "services/program.hpp"

int main() {
  int status = 1;
  std::string error;
  try {
    host::web::Browser browser;
    browser.setGrid(programs::kGameGrid);
    host::attachFrontEnd(&browser);
    host::speaker::setRecording(false);  // no play script asks for the tones here
    host::useGameFolders(host::web::gameFolders());
    auto& m = host::machine();
    m.timeOfDayOffset = host::localTimeOfDay() - browser.now();
    try {
      status = host::runProgram([] {
        services::resetProgramState();
        screens::PELKAR();
      });
    } catch (const host::RuntimeError& stopped) {
      error = stopped.report();
      host::showRuntimeError(stopped);
      // Wait for one key, pressed after the report appeared.
      host::runProgram([&m] {
        m.keyboard.keys.clear();
        host::waitForKey();
      });
    }
    host::attachFrontEnd(nullptr);
  } catch (const std::exception& failure) {
    error = failure.what();
  }
  host::web::programEnded(status, error);
  return status;
}
