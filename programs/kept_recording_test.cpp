// Which games the player's folder keeps a recording of: those whose result
// the table took, and no other, even when the game end rewrites the table.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/files.hpp"
#include "host/machine.hpp"
#include "host/sim/script.hpp"
#include "programs/recording.hpp"
#include "screens/score_table.hpp"
#include "tests/support/play_support.hpp"
#include "tests/support/simulate.hpp"

namespace programs {
namespace {

namespace fs = std::filesystem;

const std::string kFullTable = "AAA,900,3\r\nBBB,800,2\r\nCCC,700,2\r\nDDD,600,1\r\nEEE,500,1\r\n";

// The table's writes at a game's end, in the game's order: a missing table
// is made with default rows, a damaged one put right, and a result that
// qualifies entered.
void gameEnd(const std::optional<screens::ScoreRecord>& result) {
  if (!host::gameFileReadable(screens::kScoreFile)) {
    screens::ScoreTable defaults{};
    screens::writeScoreTable(defaults);
  }
  screens::ScoreTable table;
  if (!screens::readScoreTable(table)) screens::writeScoreTable(table);
  if (result) screens::addScoreRecord(*result, table);
}

TEST(KeptRecording, OnlyAGameWhoseResultTheTableTookIsKept) {
  const struct {
    const char* name;
    std::optional<std::string> table;            // the file at the start, if any
    std::optional<screens::ScoreRecord> result;  // a result that qualifies, if any
    const char* kept;  // the start of the kept recording's name, or "" for none
  } cases[] = {
      {"new entry on top", kFullTable, screens::ScoreRecord{"NEW", "950", "3"}, "NEW-950-L3-"},
      {"new entry last", kFullTable, screens::ScoreRecord{"LOW", "550", "1"}, "LOW-550-L1-"},
      {"first table", std::nullopt, screens::ScoreRecord{"ONE", "150", "1"}, "ONE-150-L1-"},
      {"initials that are no file name", kFullTable, screens::ScoreRecord{"a/.", "990", "4"},
       "a__-990-L4-"},
      {"damaged table repaired", "AAA,900,3\r\nnot a record\r\nCCC,700,2\r\n", std::nullopt, ""},
      {"no table, default rows written", std::nullopt, std::nullopt, ""},
      {"damaged table repaired, then a result", "AAA,900,3\r\nnot a record\r\n",
       screens::ScoreRecord{"TWO", "400", "2"}, "TWO-400-L2-"},
      {"damaged table of six lines repaired",
       "AAA,900,3\r\nnot a record\r\nCCC,700,2\r\nDDD,600,1\r\nEEE,500,1\r\nFFF,400,1\r\n",
       std::nullopt, ""},
      // The game takes a lone CR as a line end too.
      {"table with CR line ends", "AAA,900,3\rBBB,800,2\rCCC,700,2\rDDD,600,1\rEEE,500,1\r",
       screens::ScoreRecord{"MID", "750", "2"}, "MID-750-L2-"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = play::gameDirectory("kept-recording");
    const fs::path keep = dir / "player";
    if (c.table) play::writeFile(dir / screens::kScoreFile, *c.table);
    std::vector<fs::path> kept;
    host::sim::simulate([&] {
      host::machine().gameDirectory = dir;
      GameRecording recording(std::nullopt, keep);
      gameEnd(c.result);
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
  EXPECT_FALSE(script.actions.empty());
}

}  // namespace
}  // namespace programs
