// A game recorded as the program records every game, its pointer moving all
// the time, as the simulation plays it: the recording keeps the few moves
// the game could tell apart and replays to the very same state and pictures
// at every wait; its compact form is the very text, its link carries that
// form byte for byte, and the runner plays the text, the compact form and
// the link to the very same pictures and state.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <string>

#include "host/pc/host.hpp"
#include "host/pc/machine.hpp"
#include "host/sim/compact_recording.hpp"
#include "host/sim/recording_link.hpp"
#include "host/sim/simulation.hpp"
#include "play/played_game_test.hpp"
#include "play/recording.hpp"
#include "screens/pelkar.hpp"
#include "tests/support/play_support.hpp"

namespace play {
namespace {

namespace fs = std::filesystem;

// What the game shows and holds as each of its waits begins, a line a wait:
// the host instant and a hash of its state, its screens and its display.
// Each picture the game draws is on the screen at the next wait.
class WaitsSeen {
 public:
  WaitsSeen()
      : watching_(host::watchWaits([this] {
          const auto& m = host::machine();
          std::string seen = host::reportState();
          seen.append(m.video.begin(), m.video.end());
          seen.append(m.text.begin(), m.text.end());
          seen += std::to_string(m.display.mode);
          lines_ += std::to_string(host::now()) + " " +
                    std::to_string(std::hash<std::string>{}(seen)) + "\n";
        })) {}
  const std::string& lines() const { return lines_; }

 private:
  std::string lines_;
  host::Subscription watching_;
};

// A game begun with N, the pointer wandering every 13 ms for a minute over
// the grid and beyond it, as a hand moves it (its speed changing a little
// at each step), a click every 1.5 s wherever it is then, and a pause.
std::string pointerGame() {
  std::string script = "at 0 key n\n";
  std::mt19937 random(1990);
  auto nudge = [&random] { return static_cast<int>(random() % 5) - 2; };
  int x = 320, y = 100, vx = 0, vy = 0;  // x in the driver's half pixels
  for (int t = 13; t <= 60'000; t += 13) {
    vx = std::clamp(vx + nudge(), -12, 12);
    vy = std::clamp(vy + nudge(), -6, 6);
    if (x + vx < 0 || x + vx > 639) vx = -vx;
    if (y + vy < 0 || y + vy > 199) vy = -vy;
    x += vx;
    y += vy;
    script +=
        "at " + std::to_string(t) + " mouse " + std::to_string(x) + " " + std::to_string(y) + "\n";
    if (t % 1'500 < 13) script += "at " + std::to_string(t) + " click\n";
    // A pause of three seconds, the pointer going on meanwhile.
    if (t == 20'007) script += "at 20007 key p\n";
    if (t == 23'010) script += "at 23010 key space\n";
  }
  return script + "end 61000\n";
}

// The runner on `script` in dir, with the arguments given; its standard
// output, and its exit status in `status`.
std::string runner(const fs::path& dir, const std::string& arguments, const std::string& out,
                   int& status) {
  const std::string command = "cd '" + dir.string() +
                              "' && '" PELKARONDE_BINARY_DIR "/pelkaronde-script' " + arguments +
                              " > " + out + " 2>&1";
  status = std::system(command.c_str());
  return play::readFile(dir / out);
}

TEST(CompactGame, APointerAlwaysMovingTravelsCompactAndPlaysTheSame) {
  const fs::path dir = gameWithTable("compact_game");
  play::writeFile(dir / "input.script", pointerGame());
  // The game played in the simulation and recorded as the window records
  // it: until the script's end, then the recording's end and final score;
  // what the game showed and held at each of its waits written down.
  ASSERT_TRUE(inChild([&dir] {
    const auto script = host::sim::loadScript(dir / "input.script");
    WaitsSeen seen;
    const auto outcome = host::sim::run(script, [&dir] {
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
    play::writeFile(dir / "played.waits", seen.lines());
    return outcome.exitCode == 0 && outcome.reason == "end";
  }));
  // Replayed, the recording (the few moves the game could tell apart) comes
  // to the very same state and pictures at every wait up to the script's end.
  ASSERT_TRUE(inChild([&dir] {
    auto script = host::sim::loadScript(dir / "game.play");
    script.directory = script.dataDirectory = dir;  // as the runner has it, run in dir
    WaitsSeen seen;
    host::sim::run(script, entry);
    play::writeFile(dir / "replayed.waits", seen.lines());
    return true;
  }));
  const std::string played = play::readFile(dir / "played.waits");
  const std::string replayed = play::readFile(dir / "replayed.waits");
  ASSERT_GT(played.size(), 0u);
  ASSERT_GE(replayed.size(), played.size());
  const auto firstDifference = std::mismatch(played.begin(), played.end(), replayed.begin());
  EXPECT_TRUE(firstDifference.first == played.end())
      << "the replay differs from the game at the wait of line "
      << std::count(played.begin(), firstDifference.first, '\n') + 1;
  const std::string recording = play::readFile(dir / "game.play");
  std::size_t moves = 0, presses = 0;
  for (std::size_t at = recording.find(" mouse "); at != std::string::npos;
       at = recording.find(" mouse ", at + 1)) {
    ++moves;
  }
  for (std::size_t at = recording.find(" press\n"); at != std::string::npos;
       at = recording.find(" press\n", at + 1)) {
    ++presses;
  }
  // Of the script's 4 600 moves, those the game told apart.
  EXPECT_GT(moves, 0u);
  EXPECT_LT(moves, 1'000u);
  EXPECT_GE(presses, 39u);
  expectCompactRoundTrip(recording, "the game");

  const std::string compactForm = host::sim::compactRecording(recording);
  EXPECT_TRUE(host::sim::linkedCompact(host::sim::recordingLink(
                  compactForm, "https://example.org/pelkaronde/")) == compactForm);

  int status = 0;
  runner(dir, "--compact game.play", "game.pkr", status);
  ASSERT_EQ(status, 0) << play::readFile(dir / "game.pkr");
  EXPECT_LT(fs::file_size(dir / "game.pkr") * 4, recording.size());
  // The runner's link, on one line, is the one made here.
  std::string link =
      runner(dir, "--link --page https://example.org/pelkaronde/ game.pkr", "game.link", status);
  ASSERT_EQ(status, 0) << link;
  ASSERT_TRUE(link.ends_with('\n'));
  link.pop_back();
  EXPECT_EQ(link, host::sim::recordingLink(compactForm, "https://example.org/pelkaronde/"));
  // Either form, played through and stopped midway with its outputs there.
  const struct {
    const char* options;
    const char* ended;
  } runs[] = {{"", "ended: end at 62000 ms\n"}, {"--at 0:45 ", "ended: end at 45000 ms\n"}};
  for (const auto& run : runs) {
    SCOPED_TRACE(run.options);
    const std::string text =
        runner(dir, std::string(run.options) + "--output text game.play", "text.out", status);
    ASSERT_EQ(status, 0) << text;
    const std::string compact =
        runner(dir, std::string(run.options) + "--output compact game.pkr", "compact.out", status);
    ASSERT_EQ(status, 0) << compact;
    EXPECT_EQ(compact.substr(0, compact.find("outputs in")),
              text.substr(0, text.find("outputs in")));
    const std::string linked = runner(
        dir, std::string(run.options) + "--output linked '" + link + "'", "linked.out", status);
    ASSERT_EQ(status, 0) << linked;
    EXPECT_EQ(linked.substr(0, linked.find("outputs in")), text.substr(0, text.find("outputs in")));
    EXPECT_NE(text.find(run.ended), std::string::npos) << text;
  }
  for (const char* file : {"at.png", "at.vid", "at.txt", "at.json"}) {
    const std::string text = play::readFile(dir / "text" / file);
    EXPECT_FALSE(text.empty()) << file;
    EXPECT_TRUE(play::readFile(dir / "compact" / file) == text) << file << " differs";
    EXPECT_TRUE(play::readFile(dir / "linked" / file) == text) << file << " differs by the link";
  }
}

}  // namespace
}  // namespace play
