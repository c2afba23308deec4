// Which games the player's folder keeps a recording of: those whose result
// the table took, and no other, even when the game end rewrites the table.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/files.hpp"
#include "host/machine.hpp"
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

}  // namespace
}  // namespace programs
