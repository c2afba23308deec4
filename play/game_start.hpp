// A game started on a front end of real time (the window, the page): the
// unfinished game taken from the player's folder is resumed (play/resume.hpp),
// its recorded part replayed at once on the machine as its recording found
// it and handed to the player where it stopped; else a new game begins at
// the time of day it is. Either way the game is the player's from `begin`
// on: its recording begins there, or goes on with what the taken game had
// recorded.
//
// What becomes of a taken game that was never handed over is for the front
// end to say (end() tells how it went): the window puts it back when the
// player closed it meanwhile and sets it aside when its replay failed; the
// page puts it back, and sets it aside itself on its next start when that
// start went wrong.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "host/kit/game_folders.hpp"
#include "host/kit/stage.hpp"
#include "host/sim/recorded_start.hpp"
#include "play/game_checks.hpp"
#include "play/resume.hpp"

namespace play {

class GameStart {
 public:
  // `taken`: the unfinished game to resume, if any; its scratch copy is made
  // now, and when it cannot be, std::runtime_error is thrown with `taken`
  // left as it was.
  GameStart(const host::GameFolders& folders, std::optional<TakenGame>&& taken);
  ~GameStart();
  GameStart(const GameStart&) = delete;
  GameStart& operator=(const GameStart&) = delete;

  // Resumes the taken game on `stage`, or begins a new one at `timeOfDay`
  // (the offset to host time): for GameRun::before, once the machine is
  // reset. `begin` is called when the game is the player's, with the
  // recording to go on with for a resumed one.
  void start(host::Stage& stage, const std::function<host::Nanos()>& timeOfDay,
             std::function<void(const std::optional<std::string>& continuing)> begin);

  // Whether a game was taken to be resumed.
  bool resumes() const { return taken_.has_value(); }
  // The taken game's recorded part is running up: not handed over yet.
  bool replaying() const;

  // A run-time error stopped the game (GameRun::stopped): while the recorded
  // part runs up, the replay is given up, and the game is never handed over.
  void stopped(const std::string& message);

  // How a game ended that was taken and never handed over: the player
  // closed the program while it ran up, or it failed (a run-time error, the
  // game ended before the instant it stopped, or it parted ways with its
  // recording's checks).
  enum class Unfinished { none, closed, failed };
  // Once the game has ended (GameRun::after); the replay is let go.
  Unfinished end();
  // Why a taken game failed, once end() said so.
  const std::string& failure() const { return failure_; }

  // The taken game put back in the player's folder, to be resumed the next
  // time; or set aside there, the line telling why and where returned.
  void putBack() const;
  std::string setAside() const;

 private:
  host::GameFolders folders_;
  std::optional<TakenGame> taken_;
  std::unique_ptr<host::sim::RecordedStart> recorded_;
  std::function<void(const std::optional<std::string>&)> begin_;
  std::optional<Resumption> resumption_;
  // The recorded part's checks, until it is handed over.
  std::unique_ptr<ReplayChecks> checks_;
  std::string failure_;
};

}  // namespace play
