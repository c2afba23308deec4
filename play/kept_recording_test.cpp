// Which games the player's folder keeps a recording of: those whose result
// the table took, and no other, even when the game end rewrites the table.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/pc/files.hpp"
#include "host/pc/machine.hpp"
#include "host/sim/script.hpp"
#include "play/played_game_test.hpp"
#include "play/recording.hpp"
#include "screens/score_table.hpp"
#include "services/game_over.hpp"
#include "tests/support/play_support.hpp"
#include "tests/support/simulate.hpp"

namespace play {
namespace {

namespace fs = std::filesystem;

// A game's end as the game tells it: the table as it stands and the row
// the result filled.
services::GameOver over(int row, std::vector<services::GameOver::Row> table) {
  services::GameOver o;
  o.row = row;
  o.table = std::move(table);
  return o;
}

TEST(KeptRecording, OnlyAGameWhoseResultTheTableTookIsKept) {
  const std::vector<services::GameOver::Row> full = {{"AAA", "900", "3"},
                                                     {"NEW", "850", "3"},
                                                     {"CCC", "700", "2"},
                                                     {"DDD", "600", "1"},
                                                     {"a/.", "550", "4"}};
  const struct {
    const char* name;
    services::GameOver over;
    const char* kept;  // the start of the kept recording's name, or "" for none
  } cases[] = {
      {"an entry in row 2", over(2, full), "NEW-850-L3-"},
      {"initials that are no file name", over(5, full), "a__-550-L4-"},
      {"a result the table did not take", over(0, full), ""},
      {"a row the table does not have", over(6, full), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = play::gameDirectory("kept-recording");
    const fs::path keep = dir / "player";
    std::vector<fs::path> kept;
    host::sim::simulate([&] {
      host::machine().gameDirectory = dir;
      GameRecording recording(std::nullopt, keep);
      services::tellGameOver(c.over);
      kept = recording.kept();
    });
    std::vector<fs::path> inFolder;
    if (fs::exists(keep / "replays")) {
      for (const auto& entry : fs::directory_iterator(keep / "replays")) {
        inFolder.push_back(entry.path());
      }
    }
    EXPECT_EQ(inFolder, kept);
    if (*c.kept == '\0') {
      EXPECT_TRUE(kept.empty()) << kept.front();
      continue;
    }
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].filename().string().rfind(c.kept, 0), 0u) << kept[0];
    EXPECT_NE(play::readFile(kept[0]).find("# entered the top-five table in row " +
                                           std::to_string(c.over.row) + ": "),
              std::string::npos);
    expectCompactRoundTrip(play::readFile(kept[0]), c.name);
  }
}

// The kept recordings follow the table: a game that left it loses its
// recording, as many of a row's name stay as the table has such rows (the
// newest), and files the game did not keep are left alone.
TEST(KeptRecording, RecordingsOfGamesThatLeftTheTableGo) {
  const fs::path dir = play::gameDirectory("kept-recording-forget") / "replays";
  fs::create_directories(dir);
  const std::vector<std::string> before = {"AAA-900-L3-20261201-100000.play",
                                           "OUT-100-L1-20261201-100000.play",
                                           "TWO-500-L1-20261201-100000.play",
                                           "TWO-500-L1-20261202-100000.play",
                                           "TWO-500-L1-20261203-100000.play",
                                           "a__-990-L4-20261201-100000-2.play",
                                           "my own game.play",
                                           "notes.txt"};
  for (const auto& name : before) play::writeFile(dir / name, "x");
  fs::create_symlink("AAA-900-L3-20261201-100000.play", dir / "LNK-1-L1-20261201-100000.play");
  forgetLeftRecordings(dir, {{"AAA", "900", "3"},
                             {"a/.", "990", "4"},
                             {"TWO", "500", "1"},
                             {"TWO", "500", "1"},
                             {"---", "0", "-"}});
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(dir)) left.push_back(entry.path().filename());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{
                      "AAA-900-L3-20261201-100000.play", "LNK-1-L1-20261201-100000.play",
                      "TWO-500-L1-20261202-100000.play", "TWO-500-L1-20261203-100000.play",
                      "a__-990-L4-20261201-100000-2.play", "my own game.play", "notes.txt"}));
}

// The folder of kept recordings is the player's own: a link in its place
// (say, to another folder of the player's) is neither written into nor
// pruned, and a file there is left as it is; the game tells why it keeps
// no recording, and goes on.
TEST(KeptRecording, NothingIsWrittenOrRemovedThroughALinkForTheReplaysFolder) {
  const std::vector<services::GameOver::Row> table = {{"AAA", "900", "3"},
                                                      {"NEW", "850", "3"},
                                                      {"CCC", "700", "2"},
                                                      {"DDD", "600", "1"},
                                                      {"EEE", "550", "1"}};
  const struct {
    const char* name;
    std::function<void(const fs::path& replays)> make;
    const char* told;
  } cases[] = {
      {"a link to a folder",
       [](const fs::path& replays) { fs::create_directory_symlink("elsewhere", replays); },
       "it is a symbolic link"},
      {"a link to nowhere",
       [](const fs::path& replays) { fs::create_directory_symlink("elsewhere/new", replays); },
       "it is a symbolic link"},
      {"a file", [](const fs::path& replays) { play::writeFile(replays, "mine"); },
       "it is not a folder"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = play::gameDirectory("kept-recording-link");
    const fs::path keep = dir / "player";
    // A game the table no longer holds: pruned if the link were followed.
    const fs::path elsewhere = keep / "elsewhere";
    fs::create_directories(elsewhere);
    play::writeFile(elsewhere / "OUT-100-L1-20261201-100000.play", "x");
    c.make(keep / "replays");
    const auto listing = [&] {
      std::vector<std::string> names;
      for (auto it = fs::recursive_directory_iterator(keep);
           it != fs::recursive_directory_iterator(); ++it) {
        names.push_back(it->path().lexically_relative(keep).string() +
                        (it->is_regular_file() ? " " + play::readFile(it->path()) : ""));
      }
      std::sort(names.begin(), names.end());
      return names;
    };
    const auto before = listing();
    std::vector<fs::path> kept;
    testing::internal::CaptureStderr();
    host::sim::simulate([&] {
      host::machine().gameDirectory = dir;
      GameRecording recording(std::nullopt, keep);
      services::tellGameOver(over(2, table));
      kept = recording.kept();
    });
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(kept.empty());
    EXPECT_EQ(listing(), before);
    EXPECT_EQ(told, "pelkaronde: cannot keep the recording in " + (keep / "replays").string() +
                        ": " + c.told + "\n");
    // Pruning alone leaves it as it is too.
    forgetLeftRecordings(keep / "replays", {});
    EXPECT_EQ(listing(), before);
  }
}

// A recording file that can no longer be written (here: past the file size
// limit, as on a full disk) is told once; the game goes on, and the file
// keeps whole lines that replay.
TEST(KeptRecording, ARecordingThatCannotBeWrittenIsToldAndKeepsWholeLines) {
  const fs::path dir = play::gameDirectory("kept-recording-full");
  const fs::path file = dir / "game.play";
  std::string keys;
  for (int i = 1; i <= 200; ++i) keys += "at " + std::to_string(i * 100) + " key x\n";
  const pid_t child = fork();
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{900, 900};
    setrlimit(RLIMIT_FSIZE, &limit);
    int told = 0;
    const auto outcome = host::sim::run(host::sim::parseScript(keys + "end 30000\n", dir), [&] {
      host::machine().gameDirectory = dir;
      GameRecording recording(file, dir, [&told](const std::string&) { ++told; });
      host::sleepUntil(25 * host::kSecond);  // the keys come and go
      recording.finish(host::now());
    });
    _exit(told == 1 && outcome.exitCode == 0 ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "told once, and the run went on";
  const std::string kept = play::readFile(file);
  EXPECT_LE(kept.size(), 900u);
  EXPECT_GT(kept.size(), 300u);
  EXPECT_EQ(kept.back(), '\n');
  const auto script = host::sim::parseScript(kept, dir);
  EXPECT_TRUE(script.recording);
  expectCompactRoundTrip(kept, "the whole lines written");
  EXPECT_FALSE(script.actions.empty());
}

}  // namespace
}  // namespace play
