// The machine as a recording found it: the recorded player's files over a
// copy of the game's folders, the copy the game directory, the recording's
// start the time of day; the folders themselves as they were.
#include "host/sim/recorded_start.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "host/pc/machine.hpp"

namespace host::sim {
namespace {

namespace fs = std::filesystem;

void write(const fs::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary) << bytes;
}

std::string read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

TEST(RecordedStart, StagesTheRecordedFilesOnACopyAtTheRecordedTimeOfDay) {
  const fs::path root = fs::path(PELKARONDE_BINARY_DIR) / "test-output" / "recorded-start";
  fs::remove_all(root);
  fs::create_directories(root / "data");
  fs::create_directories(root / "player");
  write(root / "data" / "PELKAR.SCR", "picture");
  write(root / "data" / "PELKAR.HSC", "delivered table");
  write(root / "player" / "PELKAR.HSC", "player's table");
  write(root / "player" / "PELKAR.SLW", "");
  Script script;
  script.start = {21, 30, 15, 42};
  // The table as the game began, and no PELKAR.SLW then.
  script.files = {{"PELKAR.HSC", std::string("recorded table")}, {"PELKAR.SLW", std::nullopt}};

  auto& m = machine();
  m.gameDirectory = root / "player";
  m.timeOfDayOffset = 0;
  fs::path copy;
  {
    const RecordedStart recorded({root / "data", root / "player"}, script);
    copy = recorded.directory();
    // Made, not yet the machine's.
    EXPECT_EQ(m.gameDirectory, root / "player");
    recorded.stage();
    EXPECT_EQ(m.gameDirectory, copy);
    EXPECT_EQ(m.timeOfDayOffset, startOffset(script.start));
    EXPECT_NE(m.timeOfDayOffset, 0);
    EXPECT_EQ(read(copy / "PELKAR.SCR"), "picture");
    EXPECT_EQ(read(copy / "PELKAR.HSC"), "recorded table");
    EXPECT_FALSE(fs::exists(copy / "PELKAR.SLW"));

    // Another start of the same recording has a copy of its own.
    const RecordedStart again({root / "data", root / "player"}, script);
    EXPECT_NE(again.directory(), copy);
  }
  EXPECT_FALSE(fs::exists(copy));
  // The player's files are as they were.
  EXPECT_EQ(read(root / "player" / "PELKAR.HSC"), "player's table");
  EXPECT_TRUE(fs::exists(root / "player" / "PELKAR.SLW"));
  EXPECT_EQ(read(root / "data" / "PELKAR.HSC"), "delivered table");
}

}  // namespace
}  // namespace host::sim
