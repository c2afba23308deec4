/*
 * Runs the game on a front end. runGame attaches it, switches the speaker's record of tones off
 * and calls the before hook. playGame then runs the program, and runGame calls after and detaches,
 * in that order.
 */
#include "play/run_game.hpp"

#include "host/pc/fatal.hpp"
#include "host/pc/host.hpp"
#include "host/pc/speaker.hpp"
#include "screens/pelkar.hpp"

namespace play {

GameEnd runGame(host::FrontEnd& frontEnd, const GameRun& run) {
  host::attachFrontEnd(&frontEnd);
  host::speaker::setRecording(false);
  if (run.before) run.before();
  const GameEnd end = playGame(run);
  if (run.after) run.after();
  host::attachFrontEnd(nullptr);
  return end;
}

GameEnd playGame(const GameRun& run) {
  GameEnd end;
  try {
    end.status = host::runProgram(&screens::startPELKAR);
  } catch (const host::RuntimeError& error) {
    end.status = 1;
    end.error = error.report();
    // The hook hears the report before the error is shown on screen, and the status is already 1.
    if (run.stopped) run.stopped(end.error, error.message);
    host::showRuntimeError(error);
    // Wait for one key, pressed after the report appeared.
    host::runProgram([] {
      host::machine().keyboard.keys.clear();
      host::waitForKey();
    });
  }
  return end;
}

}  // namespace play
