// A recording watched in the window on SDL's off-screen driver, the viewer's
// keys pushed into SDL's queue at instants of a wall clock that moves only
// while the window waits: wherever the film stands still (paused, after a
// jump forward or back, after a change of speed, at a level's start, at the
// end), the window shows the same graphics and text memory as the
// simulation at that instant.
#include "play/replay_viewer.hpp"

#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/pc/memory_image.hpp"
#include "host/sim/scratch.hpp"
#include "host/sim/simulation.hpp"
#include "play/played_game_test.hpp"
#include "screens/pelkar.hpp"
#include "services/program.hpp"
#include "tests/support/play_support.hpp"
#include "tests/support/virtual_wall.hpp"

namespace play {
namespace {

namespace fs = std::filesystem;
using host::kSecond;
using host::Nanos;

// Two games: three pipes laid, the sound turned off, the liquid runs dry,
// then a second game begins.
constexpr const char* kRecording =
    "start 12:00:40.00\n"
    "at 700 key n\n"
    "at 8000 mouse 300 100\n"
    "at 8100 click\n"
    "at 9000 mouse 200 60\n"
    "at 9100 click\n"
    "at 9600 mouse 340 120\n"
    "at 9700 click\n"
    "at 20000 key s\n"
    "at 36000 key y\n"
    "at 45000 mouse 250 80\n"
    "at 45100 click\n"
    "end 60000\n";

// What the film showed where it stood still.
struct Stop {
  Nanos at = 0;
  std::string video, text, title;
};

std::string textMemory() {
  const auto& m = host::machine();
  return {m.text.begin(), m.text.begin() + host::kTextColumns * host::kTextRows * 2};
}

SDL_Event keyDown(SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.keysym.sym = sym;
  event.key.keysym.mod = mod;
  return event;
}

// The simulation's memory at instant t: the recording's input before t.
Stop simulatedAt(host::sim::Script script, Nanos t) {
  std::erase_if(script.actions, [t](const host::sim::Action& a) { return a.at >= t; });
  script.end = t;
  script.onCopy = true;
  host::sim::run(script, entry);
  return Stop{t, host::videoImageFile(host::machine()), textMemory(), ""};
}

bool watchAndCompare(const fs::path& dir) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  auto script = host::sim::parseScript(kRecording, dir);
  script.directory = dir;
  script.dataDirectory = dir;
  const ReplayIndex index = indexReplay(script, entry);
  EXPECT_EQ(index.levelStarts.size(), 2u);
  EXPECT_EQ(index.end, 60 * kSecond);

  // The viewer's keys, by the wall clock.
  struct Press {
    Nanos wall;
    SDL_Event event;
  };
  const std::vector<Press> presses = {
      {2 * kSecond, keyDown(SDLK_UP)},                   // 2x
      {4 * kSecond, keyDown(SDLK_RIGHT)},                // 10 s on, running
      {5 * kSecond, keyDown(SDLK_SPACE)},                // stop 1: paused
      {6 * kSecond, keyDown(SDLK_LEFT)},                 // stop 2: 10 s back
      {7 * kSecond, keyDown(SDLK_RIGHT)},                // stop 3: 10 s on, paused
      {8 * kSecond, keyDown(SDLK_PAGEDOWN)},             // stop 4: the second game
      {9 * kSecond, keyDown(SDLK_SPACE)},                // on at 2x
      {10 * kSecond, keyDown(SDLK_DOWN)},                // 1x
      {10 * kSecond + 1, keyDown(SDLK_DOWN)},            // 1/2x
      {12 * kSecond, keyDown(SDLK_SPACE)},               // stop 5
      {13 * kSecond, keyDown(SDLK_RIGHT, KMOD_LSHIFT)},  // stop 6: a minute on, the end
      {14 * kSecond, keyDown(SDLK_HOME)},                // stop 7: the start, paused
      {15 * kSecond, keyDown(SDLK_ESCAPE)},
  };
  play::VirtualWall wall;
  for (const auto& press : presses) wall.plan(press.wall, press.event);
  host::sdl::Settings settings;
  settings.width = host::sdl::Settings::kMinWidth;
  settings.height = host::sdl::Settings::kMinHeight;
  host::sdl::Window window(settings, &wall);
  std::vector<Stop> stops;
  int status = -1;
  {
    ReplayViewer viewer(window, script, index, "test");
    viewer.onStand([&] {
      stops.push_back(
          Stop{window.now(), host::videoImageFile(host::machine()), textMemory(), viewer.title()});
    });
    std::optional<host::sim::ScratchDirectory> copy;
    status = viewer.run(
        [&] {
          copy.reset();
          copy.emplace(std::vector{dir}, script.files);
          host::machine().gameDirectory = copy->path();
          host::machine().timeOfDayOffset = host::sim::startOffset(script.start);
        },
        [] { return host::runProgram(entry); });
  }
  host::attachFrontEnd(nullptr);
  EXPECT_EQ(status, 0) << "Escape ends the viewer";

  EXPECT_EQ(stops.size(), 7u);
  if (stops.size() != 7) return false;
  // Where the film stood: each jump by its length, from the instant before.
  EXPECT_GT(stops[0].at, 14 * kSecond);
  EXPECT_EQ(stops[1].at, stops[0].at - 10 * kSecond);
  EXPECT_EQ(stops[2].at, stops[1].at + 10 * kSecond);
  EXPECT_EQ(stops[3].at, index.levelStarts[1]);
  // A wall second at 2x, then two at 1/2x (within the window's lead).
  EXPECT_NEAR(static_cast<double>(stops[4].at - stops[3].at), 3.0 * kSecond, 0.1 * kSecond);
  EXPECT_EQ(stops[5].at, index.end);
  EXPECT_EQ(stops[6].at, 0);
  for (const Stop& stop : stops) {
    const bool ended = stop.at == index.end;
    EXPECT_NE(stop.title.find(ended ? "(ended" : "(paused)"), std::string::npos) << stop.title;
    const Stop simulated = simulatedAt(script, stop.at);
    EXPECT_TRUE(stop.video == simulated.video) << "graphics memory differs at " << stop.at;
    EXPECT_TRUE(stop.text == simulated.text) << "text memory differs at " << stop.at;
  }
  EXPECT_NE(stops[4].title.find(" - x1/2 (paused)"), std::string::npos) << stops[4].title;
  return !::testing::Test::HasFailure();
}

TEST(ReplayViewer, EveryStopShowsTheSimulationsPictureAtThatInstant) {
  const fs::path dir = play::gameDirectory("replay_viewer");
  EXPECT_TRUE(inChild([&] { return watchAndCompare(dir); }));
}

}  // namespace
}  // namespace play

namespace play {
namespace {

// The title names a recording the game kept by its table row, and any other
// file by its name, with control bytes escaped.
TEST(ReplayViewer, NamesKeptRecordingsByTheirRow) {
  const struct {
    const char* file;
    const char* name;
  } cases[] = {
      {"XDO-432-L2-20261213-101500.play", "XDO 432 L2"},
      {"/some/folder/A_B-10-L12-20261213-101500-3.play", "A_B 10 L12"},
      {"XDO-432-2-20261213-101500.play", "XDO-432-2-20261213-101500.play"},
      {"XDO-432-L2-2026121-101500.play", "XDO-432-L2-2026121-101500.play"},
      {"XDO-432-L2-20261213-101500-x.play", "XDO-432-L2-20261213-101500-x.play"},
      {"XDO-432-L2-20261213-101500.txt", "XDO-432-L2-20261213-101500.txt"},
      {"-432-L2-20261213-101500.play", "-432-L2-20261213-101500.play"},
      {"game\x1b[2J.play", "game\\x1b[2J.play"},
  };
  for (const auto& c : cases) EXPECT_EQ(replayName(c.file), c.name) << c.file;
}

}  // namespace
}  // namespace play
