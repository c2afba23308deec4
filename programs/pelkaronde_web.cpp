// pelkaronde on a web page: the game compiled to WebAssembly, in the
// browser front end. Every game is recorded, as in the window: the page asks
// for the recording so far (window.pelkaronde.recording()), and a game that
// enters the table keeps its recording in the player's folder. The page
// shows how the program ended.
#include <emscripten.h>

#include <exception>
#include <optional>
#include <string>

#include "host/fatal.hpp"
#include "host/speaker.hpp"
#include "host/wall_clock.hpp"
#include "host/web/browser.hpp"
#include "programs/game_grid.hpp"
#include "programs/recording.hpp"
#include "screens/pelkar.hpp"
#include "services/program.hpp"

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
    programs::GameRecording kept(std::nullopt, m.gameDirectory);
    recording = &kept;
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
    kept.finish(browser.now());
    recording = nullptr;
    host::attachFrontEnd(nullptr);
  } catch (const std::exception& failure) {
    error = failure.what();
  }
  host::web::programEnded(status, error);
  return status;
}
