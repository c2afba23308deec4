// A level played with a game controller alone in the window on SDL's
// off-screen driver (a virtual controller of SDL's), recorded as the program
// records every game and replayed in the simulation and in the window to the
// very same end. The wall clock is the test's own and moves only while the
// window waits, so the game goes the same however fast the machine is.
#include <SDL.h>
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <utility>

#include "host/sdl/window.hpp"
#include "play/game_grid.hpp"
#include "play/played_game_test.hpp"
#include "play/recording.hpp"
#include "tests/support/play_support.hpp"
#include "tests/support/virtual_controller.hpp"
#include "tests/support/virtual_wall.hpp"

namespace play {
namespace {

namespace fs = std::filesystem;
using host::kMillisecond;
using host::kSecond;
using host::Nanos;

// A button is held this long, and the next comes this long after.
constexpr Nanos kHold = 60 * kMillisecond;
// After a click, the player waits this long before the next move, and
// this long at most to see the piece laid.
constexpr Nanos kAfterClick = 200 * kMillisecond;
constexpr Nanos kLayingTime = 3 * kSecond;

// The player with a controller only: B answers the question about the
// instructions (N), then the D-pad takes the pointer to each cell of a row
// in front of the start piece and A lays the queue's piece there, laying
// again where a piece does not carry the liquid straight on; the liquid
// runs through the row and spills, B answers the question about a new game
// (N), and the window is closed at the exit screen.
class ControllerPlayer {
 public:
  ControllerPlayer(play::VirtualWall& wall, play::VirtualController& pad) : pad_(pad) {
    wall.longestWait = 20 * kMillisecond;
    wall.afterWait = [this] { afterWait(); };
  }

  bool closedAsPlanned() const { return phase_ == 6; }
  int clicks() const { return clicks_; }
  int laid() const { return laid_; }

 private:
  void hold(SDL_GameControllerButton button, Nanos t) {
    pad_.set(button, true);
    held_ = button;
    nextAt_ = t + kHold;
  }

  void afterWait() {
    const Nanos t = host::now();
    if (t < nextAt_) return;
    if (held_) {
      pad_.set(*held_, false);
      // A piece laid is drawn before the game takes the next click.
      nextAt_ = t + (*held_ == SDL_CONTROLLER_BUTTON_A ? kAfterClick : kHold);
      held_.reset();
      return;
    }
    const std::string state = host::reportState();
    if (clicked_) {
      // The player waits to see the piece laid: the queue moves on by one
      // (a piece replaced is blown up first).
      const bool laid = play::number(state, "queuePos") == queueBefore_ + 1;
      if (!laid && t < clickedAt_ + kLayingTime) return;
      clicked_ = false;
      laid_ += laid;
    }
    switch (phase_) {
      case 0:
        if (t >= 500 * kMillisecond) {
          hold(SDL_CONTROLLER_BUTTON_B, t);
          phase_ = 1;
        }
        break;
      case 1:
        if (t >= 7000 * kMillisecond) {
          planRow(state);
          phase_ = 2;
        }
        break;
      case 2:
        towardsNextCell(state, t);
        break;
      case 3:
        // The liquid runs through the row and spills: the game is over.
        if (play::number(state, "level") == 0) {
          endedAt_ = t;
          phase_ = 4;
        }
        break;
      case 4:
        // No new game (N), and the window is closed at the exit screen.
        if (t >= endedAt_ + 5 * kSecond) {
          hold(SDL_CONTROLLER_BUTTON_B, t);
          phase_ = 5;
        }
        break;
      case 5:
        if (t >= endedAt_ + 10 * kSecond) {
          SDL_Event quit{};
          quit.type = SDL_QUIT;
          SDL_PushEvent(&quit);
          phase_ = 6;
        }
        break;
      default:
        break;
    }
    if (phase_ < 6 && t > 300 * kSecond) {  // a game gone otherwise ends here
      SDL_Event quit{};
      quit.type = SDL_QUIT;
      SDL_PushEvent(&quit);
      phase_ = 7;
    }
  }

  // Straight pieces in front of the start piece, four cells on.
  void planRow(const std::string& state) {
    const long long col = play::number(state, "startCol"), row = play::number(state, "startRow");
    const long long dir = play::number(state, "startDir");
    const auto queue = play::numbers(state, "pieceQueue");
    const int dc = dir == 2 ? 1 : dir == 4 ? -1 : 0, dr = dir == 3 ? 1 : dir == 1 ? -1 : 0;
    const bool across = dir == 2 || dir == 4;
    std::size_t next = static_cast<std::size_t>(play::number(state, "queuePos"));
    for (int i = 1; i <= 4; ++i) {
      for (;;) {
        const long long kind = queue.at(next++);
        const int c = static_cast<int>(col + dc * i), r = static_cast<int>(row + dr * i);
        EXPECT_TRUE(c >= 1 && c <= game::grid::kColumns && r >= 1 && r <= game::grid::kRows)
            << "the row leaves the grid at " << c << "," << r;
        cells_.emplace_back(c, r);
        if (kind == 3 || kind == (across ? 1 : 2)) break;
      }
    }
  }

  // One D-pad press towards the next cell of the row, or A once there.
  void towardsNextCell(const std::string& state, Nanos t) {
    if (cells_.empty()) {
      phase_ = 3;
      return;
    }
    const auto& mouse = host::machine().mouse;
    const host::PointerGrid& g = kGameGrid;
    const int col = (mouse.x / 2 - g.left) / g.cellWidth + 1;
    const int row = (mouse.y - g.top) / g.cellHeight + 1;
    const auto [toCol, toRow] = cells_.front();
    if (col < toCol) return hold(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, t);
    if (col > toCol) return hold(SDL_CONTROLLER_BUTTON_DPAD_LEFT, t);
    if (row < toRow) return hold(SDL_CONTROLLER_BUTTON_DPAD_DOWN, t);
    if (row > toRow) return hold(SDL_CONTROLLER_BUTTON_DPAD_UP, t);
    cells_.pop_front();
    queueBefore_ = play::number(state, "queuePos");
    clicked_ = true;
    clickedAt_ = t;
    ++clicks_;
    hold(SDL_CONTROLLER_BUTTON_A, t);
  }

  play::VirtualController& pad_;
  std::optional<SDL_GameControllerButton> held_;
  Nanos nextAt_ = 0;
  int phase_ = 0;
  std::deque<std::pair<int, int>> cells_;
  bool clicked_ = false;
  Nanos clickedAt_ = 0;
  Nanos endedAt_ = 0;
  long long queueBefore_ = 0;
  int clicks_ = 0, laid_ = 0;
};

// Plays a level with the controller, recorded as the program records it;
// the recording goes to dir/game.play, the end to dir/window.
bool playWithController(const fs::path& dir) {
  useOffscreenDriver();
  play::VirtualController pad;  // plugged in before the game starts
  play::VirtualWall wall;
  ControllerPlayer player(wall, pad);
  host::sdl::Window window(smallWindow(), &wall);
  window.setPointerGrid(kGameGrid);
  host::attachFrontEnd(&window);
  auto& m = host::machine();
  m.gameDirectory = dir;
  m.timeOfDayOffset = 12 * 3600 * kSecond + 40 * kSecond;
  GameRecording recording(dir / "game.play", dir);
  const int status = host::runProgram(entry);
  writeEnd(dir / "window", endHere());
  recording.finish(window.now());
  host::attachFrontEnd(nullptr);
  EXPECT_GE(player.clicks(), 4);
  EXPECT_EQ(player.laid(), player.clicks()) << "a press of A laid no pipe";
  return status == 0 && player.closedAsPlanned() && player.laid() == player.clicks();
}

TEST(Recording, AGamePlayedWithAControllerAloneReplaysToTheSameEnd) {
  const fs::path dir = gameWithTable("recording_controller");
  ASSERT_TRUE(inChild([&] { return playWithController(dir); }));
  const End window = readEnd(dir / "window");
  const std::string recording = play::readFile(dir / "game.play");
  // The liquid went through the row.
  const auto scored = recording.find("# final score ");
  ASSERT_NE(scored, std::string::npos) << recording;
  EXPECT_GE(std::stoi(recording.substr(scored + 14)), 20) << recording.substr(scored);

  // The controller reached the game as pointer moves, the left button and
  // the key N only.
  std::set<std::string> kinds;
  std::istringstream lines(recording);
  for (std::string line; std::getline(lines, line);) {
    if (!line.starts_with("at ")) continue;
    std::istringstream words(line.substr(3));
    std::string at, kind, what;
    words >> at >> kind;
    if (kind == "key") words >> what;
    kinds.insert(kind + (what.empty() ? "" : " " + what));
  }
  EXPECT_EQ(kinds, (std::set<std::string>{"key n", "mouse", "press", "release", "quit"}))
      << recording;

  replayInSimulation(dir, recording, "replay");
  expectSameEnd(readEnd(dir / "replay"), window, "the replay in the simulation");
  ASSERT_TRUE(inChild([&] { return replayInWindow(dir, dir / "game.play", "slow_window"); }));
  expectSameEnd(readEnd(dir / "slow_window"), window, "the replay in the window");
}

}  // namespace
}  // namespace play
