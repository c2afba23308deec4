// A game recorded as the program records every game names what made it and
// carries the game's checks; replayed, by the runner and by the replay
// viewer's index, it goes with its recording to the end. Edited by one input
// or one check, it parts ways, told once with the level where it does: by
// the runner's output and exit status, and in the viewer's title.
#include "play/game_checks.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "host/sdl/window.hpp"
#include "host/sim/compact_recording.hpp"
#include "host/sim/recorder.hpp"
#include "host/sim/script_words.hpp"
#include "host/sim/simulation.hpp"
#include "play/played_game_test.hpp"
#include "play/recording.hpp"
#include "play/replay_viewer.hpp"
#include "tests/support/play_script.hpp"
#include "tests/support/play_support.hpp"

namespace play {
namespace {

namespace fs = std::filesystem;
using host::sim::CheckKind;
using playscript::Cell;

// Start 12:00:16: the start piece at (10, 4) opens left, and the queue deals
// the pieces of a path left, then up through a cross to the top row: level
// 1 is won, the sound turned off meanwhile. Level 2's start piece is at
// (6, 5), opening left: one pipe is laid next to it (in `level2`), the
// liquid ends, the initials go into the table, no new game, and the exit
// screen's key ends the program at 79 s.
const Cell kLongPath[] = {{9, 4}, {8, 4}, {7, 4}, {7, 3}, {7, 2}, {7, 1}};
constexpr int kLevel2Click = 50'000;

std::string gameScript(Cell level2) {
  std::string script = "start 12:00:16.00\nat 0 key n\n";
  int at = 5'500;
  for (const Cell cell : kLongPath) {
    script += playscript::clickAt(at, cell);
    at += 400;
  }
  return script + "at 8000 key s\n" + playscript::clickAt(kLevel2Click, level2) +
         "at 70000 type abc\nat 71000 key enter\nat 76000 key n\nat 79000 key x\nend 90000\n";
}

// The pointer's move to a cell's middle before level 2's click. The game
// put the pointer in (5, 5) as level 2 began, so the recording has no move
// there: the click's press and release alone.
std::string moveLine(Cell cell) {
  const std::string click = playscript::clickAt(kLevel2Click, cell);
  return click.substr(0, click.find('\n') + 1);
}
// The click of level 2 moved to another cell: a move put in before its
// press, the first after the key that turned the sound off (the recording
// has it at the roundest instant since the game last read the press
// counts).
std::string clickMoved(const std::string& recording, Cell to) {
  const auto soundOff = recording.find("at 8000 key s\n");
  const auto press = recording.find(" press\n", soundOff);
  EXPECT_NE(press, std::string::npos) << recording;
  if (soundOff == std::string::npos || press == std::string::npos) return recording;
  const auto at = recording.rfind('\n', press) + 1;
  return recording.substr(0, at) + moveLine(to) + recording.substr(at);
}

// Plays `script` in the simulation as the program plays a game, recorded as
// the program records every game into dir/game.play.
std::string recordedGame(const fs::path& dir, const std::string& script) {
  play::writeFile(dir / "input.script", script);
  EXPECT_TRUE(inChild([&dir] {
    const auto parsed = host::sim::loadScript(dir / "input.script");
    const auto outcome = host::sim::run(parsed, [&dir] {
      host::machine().gameDirectory = dir;
      GameRecording recording(dir / "game.play", dir);
      try {
        entry();
      } catch (...) {
        recording.finish(host::now());
        throw;
      }
      recording.finish(host::now());
    });
    return outcome.exitCode == 0;
  }));
  return play::readFile(dir / "game.play");
}

struct Replayed {
  int status = -1;
  std::string out;  // standard output
};

// The runner on a recording in dir.
Replayed runner(const fs::path& dir, const std::string& recording) {
  const std::string command = "cd '" + dir.string() +
                              "' && '" PELKARONDE_BINARY_DIR "/pelkaronde-script' " + recording +
                              " > runner.out 2> runner.err";
  const int status = std::system(command.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, play::readFile(dir / "runner.out")};
}

// The viewer's index of a recording in dir, played on the game in dir.
ReplayIndex indexOf(const fs::path& dir, const std::string& text) {
  auto script = host::sim::parseScript(text, dir);
  script.directory = dir;
  script.dataDirectory = dir;
  return indexReplay(script, entry);
}

// The line of the first check of that level and kind in a recording.
std::string checkLineOf(const std::string& text, int level, CheckKind kind) {
  for (const auto& check : host::sim::parseScript(text, ".").checks) {
    if (check.level == level && check.kind == kind) return host::sim::checkLine(check) + "\n";
  }
  ADD_FAILURE() << "no check of level " << level << " " << host::sim::checkWord(kind);
  return "\n";
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const auto at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

TEST(GameChecks, ARecordedGameNamesWhatMadeItAndGoesWithItsChecks) {
  const fs::path dir = gameWithTable("checks_recorded");
  const std::string recording = recordedGame(dir, gameScript({5, 5}));
  const auto script = host::sim::parseScript(recording, dir);
  ASSERT_TRUE(script.madeBy) << recording;
  EXPECT_EQ(script.madeBy->rules, kRulesVersion);
  EXPECT_FALSE(script.madeBy->version.empty());
  // Each level's start and end, and the game's end at level 2.
  std::vector<std::pair<int, CheckKind>> moments;
  for (const auto& check : script.checks) moments.emplace_back(check.level, check.kind);
  const std::vector<std::pair<int, CheckKind>> expected = {{1, CheckKind::LevelStart},
                                                           {1, CheckKind::LevelEnd},
                                                           {2, CheckKind::LevelStart},
                                                           {2, CheckKind::LevelEnd},
                                                           {2, CheckKind::GameOver}};
  EXPECT_EQ(moments, expected) << recording;
  expectCompactRoundTrip(recording, "the game with its checks");
  play::writeFile(dir / "game.pkr", host::sim::compactRecording(recording));

  // Replayed in either form by the runner, and by the viewer's index, it
  // goes with its recording to the end.
  for (const char* file : {"game.play", "game.pkr"}) {
    const Replayed replay = runner(dir, file);
    EXPECT_EQ(replay.status, 0) << file << "\n" << replay.out;
    EXPECT_TRUE(replay.out.ends_with("ended: program ended with status 0 at 79000 ms\n"))
        << replay.out;
    EXPECT_EQ(replay.out.find("parts ways"), std::string::npos) << replay.out;
  }
  const ReplayIndex index = indexOf(dir, recording);
  EXPECT_EQ(index.partsWays, "");
  EXPECT_EQ(index.levelStarts.size(), 2u);

  // As a recording of the first format it is not checked: it replays the
  // same, and so does another game in that format.
  std::string first;
  for (std::size_t at = 0; at < recording.size();) {
    const std::size_t end = recording.find('\n', at) + 1;
    const std::string line = recording.substr(at, end - at);
    if (!line.starts_with("check ") && !line.starts_with("made-by ")) first += line;
    at = end;
  }
  first = replaced(first, "pelkaronde-recording 2\n", "pelkaronde-recording 1\n");
  play::writeFile(dir / "first.play", first);
  play::writeFile(dir / "first-moved.play", clickMoved(first, {7, 5}));
  for (const char* file : {"first.play", "first-moved.play"}) {
    const Replayed replay = runner(dir, file);
    EXPECT_EQ(replay.status, 0) << file << "\n" << replay.out;
    EXPECT_TRUE(replay.out.ends_with("ended: program ended with status 0 at 79000 ms\n"))
        << replay.out;
    EXPECT_EQ(replay.out.find("parts ways"), std::string::npos) << replay.out;
  }
}

TEST(GameChecks, AnEditedRecordingPartsWaysAtTheLevelWhereItDiffers) {
  const fs::path dir = gameWithTable("checks_edited");
  const std::string recording = recordedGame(dir, gameScript({5, 5}));
  const auto madeBy = host::sim::parseScript(recording, dir).madeBy;
  ASSERT_TRUE(madeBy) << recording;
  const std::string level2Start = checkLineOf(recording, 2, CheckKind::LevelStart);
  std::string otherDigest = level2Start;
  otherDigest[otherDigest.size() - 2] = otherDigest[otherDigest.size() - 2] == '0' ? '1' : '0';
  const std::string over = checkLineOf(recording, 2, CheckKind::GameOver);
  const struct {
    const char* name;
    std::string text;
    int level;
  } cases[] = {
      {"a click of level 2 moved to another cell", clickMoved(recording, {7, 5}), 2},
      {"the key that turned the sound off dropped", replaced(recording, "at 8000 key s\n", ""), 1},
      {"a check's digest changed", replaced(recording, level2Start, otherDigest), 2},
      {"the game's end left out", replaced(recording, over, ""), 2},
      {"a level that never comes",
       replaced(recording, over, over + "check 72000 level 3 start 0123456789abcdef\n"), 3},
  };
  const std::string recordedBy = madeBy->version + ", rules " + std::to_string(madeBy->rules) +
                                 " data " + host::sim::hexWord(madeBy->data, 8);
  std::vector<std::string> told;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    play::writeFile(dir / "edited.play", c.text);
    const Replayed replay = runner(dir, "edited.play");
    EXPECT_EQ(replay.status, 3) << replay.out;
    const std::string said = "this recording parts ways at level " + std::to_string(c.level) +
                             " (recorded by " + recordedBy + "; this is ";
    const auto at = replay.out.find(said);
    ASSERT_NE(at, std::string::npos) << replay.out;
    const std::string line = replay.out.substr(at, replay.out.find('\n', at) - at);
    EXPECT_TRUE(line.ends_with(")")) << line;
    EXPECT_EQ(replay.out.find("parts ways", at + said.size()), std::string::npos)
        << "told more than once: " << replay.out;
    // The runner's last line is as ever.
    const std::string lastLine =
        replay.out.substr(replay.out.rfind('\n', replay.out.size() - 2) + 1);
    EXPECT_TRUE(lastLine.starts_with("ended: ")) << replay.out;
    // The viewer finds the same as it opens.
    EXPECT_EQ(indexOf(dir, c.text).partsWays, line);
    told.push_back(line);
  }

  // The viewer's title says so, whatever else it says.
  ASSERT_TRUE(inChild([&] {
    useOffscreenDriver();
    host::sdl::Window window(smallWindow());
    bool all = true;
    for (std::size_t i = 0; i < told.size(); ++i) {
      auto script = host::sim::parseScript(cases[i].text, dir);
      ReplayIndex index;
      index.end = 90 * host::kSecond;
      index.partsWays = told[i];
      const ReplayViewer viewer(window, script, index, "edited");
      all = all && viewer.title().ends_with(" - " + told[i]);
    }
    return all;
  }));
}

}  // namespace
}  // namespace play
