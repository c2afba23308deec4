#include "play/game_start.hpp"

#include <utility>
#include <vector>

#include "host/pc/host.hpp"
#include "host/pc/machine.hpp"

namespace play {

GameStart::GameStart(const host::GameFolders& folders, std::optional<TakenGame>&& taken)
    : folders_(folders) {
  // The copy first: a game whose copy cannot be made stays the caller's.
  if (taken) {
    recorded_ = std::make_unique<host::sim::RecordedStart>(
        std::vector{folders.data, folders.player}, taken->script);
  }
  taken_ = std::move(taken);
}

GameStart::~GameStart() = default;

void GameStart::start(host::Stage& stage, const std::function<host::Nanos()>& timeOfDay,
                      std::function<void(const std::optional<std::string>& continuing)> begin) {
  begin_ = std::move(begin);
  if (taken_) {
    // Replayed at once on the copy, then the player's at the instant it stopped.
    recorded_->stage();
    // Checked as it runs up: a game that parts ways with its recording (a
    // program that plays otherwise now) is not handed over.
    checks_ = std::make_unique<ReplayChecks>(taken_->script);
    checks_->starting();
    checks_->whenParting([this] {
      failure_ = checks_->partingWays();
      host::exitProgram(0);
    });
    resumption_.emplace(stage, taken_->script, [this] {
      checks_.reset();
      begin_(taken_->begun);
    });
  } else {
    host::machine().timeOfDayOffset = timeOfDay();
    begin_(std::nullopt);
  }
}

bool GameStart::replaying() const {
  return resumption_ && !resumption_->handedOver();
}

void GameStart::stopped(const std::string& message) {
  if (!replaying()) return;
  failure_ = "its replay stopped on a run-time error (" + message + ")";
  // The error shows, and the player's key ends it.
  resumption_.reset();
}

GameStart::Unfinished GameStart::end() {
  Unfinished how = Unfinished::none;
  if (taken_ && !(resumption_ && resumption_->handedOver())) {
    if (failure_.empty() && resumption_ && resumption_->closed()) {
      how = Unfinished::closed;
    } else {
      if (failure_.empty()) failure_ = "the game ended before where it stopped";
      how = Unfinished::failed;
    }
  }
  resumption_.reset();
  checks_.reset();
  return how;
}

void GameStart::putBack() const {
  putBackUnfinishedGame(folders_.player, *taken_);
}

std::string GameStart::setAside() const {
  return setAsideTakenGame(folders_.player, *taken_, failure_);
}

}  // namespace play
