// A game played in the window on SDL's off-screen driver, started as the
// program starts it with the file choices of its command line (--slow,
// --data-dir, --user-dir), recorded as the program records every game, then
// replayed in the simulation to the very same end. The wall clock is the
// test's own and moves only while the window waits.
#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "host/pc/files.hpp"
#include "host/sdl/window.hpp"
#include "host/sim/recorder.hpp"
#include "host/sim/script.hpp"
#include "play/played_game_test.hpp"
#include "play/recording.hpp"
#include "programs/game_files.hpp"
#include "services/program.hpp"
#include "tests/support/play_support.hpp"
#include "tests/support/virtual_wall.hpp"

namespace programs {
namespace {

namespace fs = std::filesystem;
using host::kMillisecond;
using play::End;
using play::endHere;
using play::entry;
using play::expectSameEnd;
using play::GameRecording;
using play::gameWithTable;
using play::inChild;
using play::readEnd;
using play::replayInSimulation;
using play::smallWindow;
using play::useOffscreenDriver;
using play::writeEnd;

// A short game in the window, started as the program starts it with the
// file choices given (--slow, --data-dir, --user-dir): N, the pipes of a
// straight row clicked, then the window closed while the liquid runs.
bool playStartedWith(const fs::path& dir, const FileChoices& choices) {
  useOffscreenDriver();
  play::VirtualWall wall;
  host::sdl::Window window(smallWindow(), &wall);
  auto event = [](Uint32 type) {
    SDL_Event e{};
    e.type = type;
    return e;
  };
  SDL_Event n = event(SDL_KEYDOWN);
  n.key.keysym.sym = SDLK_n;
  n.key.keysym.scancode = SDL_SCANCODE_N;
  wall.plan(300 * kMillisecond, n);
  SDL_Event typed = event(SDL_TEXTINPUT);
  typed.text.text[0] = 'n';
  wall.plan(300 * kMillisecond, typed);
  n.type = SDL_KEYUP;
  wall.plan(300 * kMillisecond, n);
  for (int i = 0; i < 6; ++i) {
    SDL_Event motion = event(SDL_MOUSEMOTION);
    motion.motion.x = 60 + 40 * i;
    motion.motion.y = 200;
    wall.plan((6000 + 400 * i) * kMillisecond, motion);
    SDL_Event button = event(SDL_MOUSEBUTTONDOWN);
    button.button.button = SDL_BUTTON_LEFT;
    wall.plan((6100 + 400 * i) * kMillisecond, button);
    button.type = SDL_MOUSEBUTTONUP;
    wall.plan((6200 + 400 * i) * kMillisecond, button);
  }
  wall.plan(25 * host::kSecond, event(SDL_QUIT));
  host::attachFrontEnd(&window);
  host::GameFolders folders;
  if (!findGameFolders(choices, "", folders).empty()) return false;
  useGameFiles(folders, choices);
  host::machine().timeOfDayOffset = 12 * 3600 * host::kSecond;
  GameRecording recording(dir / "game.play", dir);
  const int status = host::runProgram(entry);
  writeEnd(dir / "window", endHere());
  recording.finish(window.now());
  host::attachFrontEnd(nullptr);
  return status == 0;
}

// However the game was started, its recording replays to the same end.
TEST(Recording, EveryWayOfStartingTheGameReplaysExactly) {
  const struct {
    const char* name;
    bool slow;       // --slow
    bool slowFile;   // a PELKAR.SLW in the player's folder
    bool dataApart;  // --data-dir: the data in a folder of its own
  } cases[] = {
      {"plain", false, false, false},
      {"--slow", true, false, false},
      {"PELKAR.SLW", false, true, false},
      {"--data-dir and --user-dir", false, false, true},
  };
  std::string flowPeriods;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = gameWithTable(std::string("recording_start_") + (c.slow       ? "slow"
                                                                          : c.slowFile ? "slow_file"
                                                                          : c.dataApart ? "apart"
                                                                                        : "plain"));
    FileChoices choices;
    choices.slow = c.slow;
    choices.userDir = dir;
    choices.dataDir = dir;
    if (c.slowFile) play::writeFile(dir / "PELKAR.SLW", "");
    if (c.dataApart) {
      choices.dataDir = play::gameDirectory("recording_start_data");
      fs::remove(dir / "PELKAR.SCR");
      fs::remove(dir / "PELKAR.HLP");
    }
    ASSERT_TRUE(inChild([&] { return playStartedWith(dir, choices); }));
    const End window = readEnd(dir / "window");
    flowPeriods += std::to_string(play::number(window.state, "flowPeriod"));
    replayInSimulation(dir, play::readFile(dir / "game.play"), "replay");
    expectSameEnd(readEnd(dir / "replay"), window, "the replay");
  }
  // The slow starts were slow.
  EXPECT_EQ(flowPeriods, "0110");
}

// The writer and the reader go by the same words: a game's recording read
// and written again is the very same bytes.
TEST(Recording, AWindowGameReadAndWrittenAgainIsTheSameBytes) {
  const fs::path dir = gameWithTable("recording_written_again");
  FileChoices choices;
  choices.userDir = dir;
  choices.dataDir = dir;
  ASSERT_TRUE(inChild([&] { return playStartedWith(dir, choices); }));
  const std::string recording = play::readFile(dir / "game.play");
  const End window = readEnd(dir / "window");
  const host::sim::Script script = host::sim::parseScript(recording, dir);
  EXPECT_TRUE(script.closedAt) << "the window was closed";
  host::sim::Recorder again(script.start, script.files, script.madeBy);
  // The inputs and the checks, in the order of their lines.
  auto check = script.checks.begin();
  for (const auto& action : script.actions) {
    for (; check != script.checks.end() && check->line < action.line; ++check) {
      again.addCheck(*check);
    }
    const auto input = host::sim::actionInput(action);
    ASSERT_TRUE(input) << "no input on line " << action.line;
    again.add(action.at, *input);
  }
  for (; check != script.checks.end(); ++check) again.addCheck(*check);
  if (script.end) again.addEnd(*script.end);
  // The final score, as the game left it when the window was closed.
  again.addFinalScore(play::number(window.state, "score"),
                      static_cast<int>(play::number(window.state, "level")));
  EXPECT_EQ(again.text(), recording);
}

}  // namespace
}  // namespace programs
