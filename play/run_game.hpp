// How a program runs the game on a front end of real time (the window, the
// page): attached to the host, the speaker's record of tones off (no play
// script asks for it), the program's state afresh, the game run, a run-time
// error shown until a key is pressed, and the front end detached again.
#pragma once

#include <functional>
#include <string>

#include "host/pc/frontend.hpp"

namespace play {

struct GameRun {
  // Once the machine is reset, before the game starts: its folders, the
  // time of day, who follows the game.
  std::function<void()> before;
  // A run-time error stopped the game: told before it is shown.
  std::function<void(const std::string& report, const std::string& message)> stopped;
  // Once the game has ended, before the front end is detached.
  std::function<void()> after;
};

struct GameEnd {
  int status = 1;     // the program's exit status
  std::string error;  // the run-time error's report that stopped it, if any
};

GameEnd runGame(host::FrontEnd& frontEnd, const GameRun& run = {});
// The game run once on the front end already attached (as runGame runs it,
// without before and after): for a replay watched, which runs it again.
GameEnd playGame(const GameRun& run = {});

}  // namespace play
