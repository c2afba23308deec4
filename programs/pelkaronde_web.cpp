// pelkaronde on a web page: the game compiled to WebAssembly, in the
// browser front end. Every game is recorded, as in the window: the page asks
// for the recording so far (window.pelkaronde.recording()), and a game that
// enters the table keeps its recording in the player's folder. The page
// shows how the program ended.
#include <emscripten.h>

#include <exception>
#include <optional>
#include <string>

#include "host/wall_clock.hpp"
#include "host/web/browser.hpp"
#include "programs/game_grid.hpp"
#include "programs/recording.hpp"
#include "programs/run_game.hpp"

namespace {

programs::GameRecording* recording = nullptr;

}  // namespace

// Called by the page: the text of this run's recording so far, and the host
// instant it has come to (ms), at which a line `at T shot ...` added to the
// recording shows the picture on the page now.
extern "C" {

EMSCRIPTEN_KEEPALIVE const char* pelkaronde_recording() {
  static std::string text;
  text = recording != nullptr ? recording->text() : std::string();
  return text.c_str();
}

EMSCRIPTEN_KEEPALIVE double pelkaronde_host_ms() {
  return static_cast<double>(host::now()) / static_cast<double>(host::kMillisecond);
}
}

int main() {
  programs::GameEnd end;
  try {
    host::web::Browser browser;
    browser.setGrid(programs::kGameGrid);
    std::optional<programs::GameRecording> kept;
    programs::GameRun run;
    run.before = [&browser, &kept] {
      host::useGameFolders(host::web::gameFolders());
      host::machine().timeOfDayOffset = host::localTimeOfDay() - browser.now();
      kept.emplace(std::nullopt, host::machine().gameDirectory);
      recording = &*kept;
    };
    run.after = [&browser, &kept] {
      kept->finish(browser.now());
      recording = nullptr;
    };
    end = programs::runGame(browser, run);
  } catch (const std::exception& failure) {
    end.error = failure.what();
  }
  host::web::programEnded(end.status, end.error);
  return end.status;
}
