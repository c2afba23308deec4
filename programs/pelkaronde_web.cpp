// pelkaronde on a web page: the game compiled to WebAssembly, in the
// browser front end. The page shows how the program ended.
#include <exception>
#include <string>

#include "host/wall_clock.hpp"
#include "host/web/browser.hpp"
#include "programs/run_game.hpp"

int main() {
  programs::GameEnd end;
  try {
    host::web::Browser browser;
    programs::GameRun run;
    run.before = [&browser] {
      host::useGameFolders(host::web::gameFolders());
      host::machine().timeOfDayOffset = host::localTimeOfDay() - browser.now();
    };
    end = programs::runGame(browser, run);
  } catch (const std::exception& failure) {
    end.error = failure.what();
  }
  host::web::programEnded(end.status, end.error);
  return end.status;
}
