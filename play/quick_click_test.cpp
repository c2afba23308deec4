// Quick clicks in the window on SDL's off-screen driver: each press of the
// left button comes with its release in the same batch of SDL's events, as
// a tool that clicks at once sends them. The player moves the pointer away
// before the key that starts the level, so that the level's own move of the
// pointer (into the cell in front of the start piece) is what the first
// click finds. Each click lays a piece, and the recording replays to the
// very same board in the simulation and in the window. The wall clock is the
// test's own and moves only while the window waits.
#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "host/sdl/window.hpp"
#include "play/played_game_test.hpp"
#include "play/recording.hpp"
#include "tests/support/play_support.hpp"
#include "tests/support/virtual_wall.hpp"

namespace play {
namespace {

namespace fs = std::filesystem;
using host::kMillisecond;
using host::kSecond;
using host::Nanos;

// The middle of a cell of the grid in the window.
SDL_Event motionTo(int col, int row) {
  const host::Point to = cellInSmallWindow(col, row);
  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  motion.motion.x = to.x;
  motion.motion.y = to.y;
  return motion;
}

SDL_Event button(Uint32 type) {
  SDL_Event event{};
  event.type = type;
  event.button.button = SDL_BUTTON_LEFT;
  return event;
}

// The player: the pointer to the grid's top left cell, N for the question
// about the instructions while the game waits for it, then two quick clicks
// while the level counts down: where the level put the pointer, and in the
// bottom right cell (never the start piece's, nor the one in front of it).
// The window is closed a second later, the level still on.
class QuickPlayer {
 public:
  explicit QuickPlayer(play::VirtualWall& wall) {
    wall.longestWait = 20 * kMillisecond;
    wall.afterWait = [this] { afterWait(); };
  }

  void afterWait() {
    const Nanos t = host::now();
    switch (phase_) {
      case 0:
        if (t >= 3 * kSecond) push({motionTo(1, 1)});
        break;
      case 1:
        // Well after the question shows: the key ends the game's wait for it.
        if (t >= 7 * kSecond) {
          SDL_Event down{};
          down.type = SDL_KEYDOWN;
          down.key.keysym.sym = SDLK_n;
          down.key.keysym.scancode = SDL_SCANCODE_N;
          SDL_Event typed{};
          typed.type = SDL_TEXTINPUT;
          typed.text.text[0] = 'n';
          SDL_Event up = down;
          up.type = SDL_KEYUP;
          push({down, typed, up});
        }
        break;
      case 2:
        if (play::number(host::reportState(), "level") == 1) {
          levelAt_ = t;
          ++phase_;
        }
        break;
      case 3:
        if (t >= levelAt_ + kSecond) {
          push({button(SDL_MOUSEBUTTONDOWN), button(SDL_MOUSEBUTTONUP)});
        }
        break;
      case 4:
        if (t >= levelAt_ + 2 * kSecond) {
          push({motionTo(12, 8), button(SDL_MOUSEBUTTONDOWN), button(SDL_MOUSEBUTTONUP)});
        }
        break;
      case 5:
        if (t >= levelAt_ + 3 * kSecond) {
          SDL_Event quit{};
          quit.type = SDL_QUIT;
          push({quit});
        }
        break;
      default:
        break;
    }
  }

  bool closedAsPlanned() const { return phase_ == 6; }

 private:
  // Events into SDL's queue together: the window takes them in one go.
  void push(std::initializer_list<SDL_Event> events) {
    for (SDL_Event event : events) SDL_PushEvent(&event);
    ++phase_;
  }

  int phase_ = 0;
  Nanos levelAt_ = 0;
};

bool playQuickClicks(const fs::path& dir) {
  useOffscreenDriver();
  play::VirtualWall wall;
  QuickPlayer player(wall);
  host::sdl::Window window(smallWindow(), &wall);
  host::attachFrontEnd(&window);
  auto& m = host::machine();
  m.gameDirectory = dir;
  m.timeOfDayOffset = 12 * 3600 * kSecond + 40 * kSecond;
  GameRecording recording(dir / "game.play", dir);
  const int status = host::runProgram(entry);
  writeEnd(dir / "window", endHere());
  recording.finish(window.now());
  host::attachFrontEnd(nullptr);
  return status == 0 && player.closedAsPlanned();
}

TEST(Recording, QuickClicksLayTheirPiecesAndReplayToTheSameBoard) {
  const fs::path dir = gameWithTable("recording_quick_clicks");
  ASSERT_TRUE(inChild([&] { return playQuickClicks(dir); }));
  const End window = readEnd(dir / "window");
  const std::string recording = play::readFile(dir / "game.play");
  // Both clicks laid a piece, the level still on.
  EXPECT_EQ(play::number(window.state, "level"), 1) << window.state;
  EXPECT_EQ(play::number(window.state, "queuePos"), 2) << window.state;

  replayInSimulation(dir, recording, "replay");
  expectSameEnd(readEnd(dir / "replay"), window, "the replay in the simulation:\n" + recording);
  ASSERT_TRUE(inChild([&] { return replayInWindow(dir, dir / "game.play", "slow_window"); }));
  expectSameEnd(readEnd(dir / "slow_window"), window, "the replay in the window");
}

}  // namespace
}  // namespace play
