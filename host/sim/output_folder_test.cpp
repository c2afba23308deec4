#include "host/sim/output_folder.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace host::sim {
namespace {

namespace fs = std::filesystem;

fs::path testFolder() {
  const fs::path dir = fs::path(PELKARONDE_BINARY_DIR) / "test-output" / "output-folder" /
                       ::testing::UnitTest::GetInstance()->current_test_info()->name();
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Entries under a folder, files and folders alike.
int entriesUnder(const fs::path& folder) {
  int n = 0;
  for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator();
       ++it) {
    ++n;
  }
  return n;
}

// What a run writes is bounded in bytes and in files and folders made: the
// write that would pass a limit is refused whole, with the limit named, and
// what came before stays.
TEST(OutputFolder, WritesWithinItsLimitsAndNoMore) {
  const fs::path dir = testFolder();
  OutputFolder outputs(dir / "out", OutputLimits{10, 4});
  const struct {
    const char* name;
    std::size_t bytes;
    const char* error;  // "" when written
  } writes[] = {
      {"a.txt", 6, ""},
      {"b.txt", 5, "cannot write b.txt: the run's outputs would pass their limit of 10 bytes"},
      {"b.txt", 4, ""},
      {"c.txt", 1, "cannot write c.txt: the run's outputs would pass their limit of 10 bytes"},
      {"d/e.txt", 0, ""},  // a folder and a file: four entries in all
      {"f.txt", 0,
       "cannot write f.txt: the run's outputs would pass their limit of 4 files and "
       "folders"},
      {"d/g.txt", 0,
       "cannot write d/g.txt: the run's outputs would pass their limit of 4 files "
       "and folders"},
  };
  for (const auto& w : writes) {
    std::string error;
    EXPECT_EQ(outputs.write(w.name, std::string(w.bytes, 'x'), error), *w.error == '\0') << w.name;
    EXPECT_EQ(error, w.error) << w.name;
  }
  EXPECT_EQ(slurp(dir / "out" / "a.txt"), "xxxxxx");
  EXPECT_EQ(slurp(dir / "out" / "b.txt"), "xxxx");
  EXPECT_EQ(entriesUnder(dir / "out"), 4);
}

// A fresh output folder is held from the moment it is made: swapped for a
// link to somewhere else while the run goes on, the link's target receives
// nothing, and the outputs stay in the folder that was made.
TEST(OutputFolder, AFreshFolderSwappedForALinkStillTakesTheOutputs) {
  const fs::path dir = testFolder();
  fs::create_directories(dir / "target");
  const auto outputs = OutputFolder::fresh(dir, "game");
  ASSERT_EQ(outputs->path(), dir / "game-output");
  fs::rename(dir / "game-output", dir / "moved");
  fs::create_directory_symlink("target", dir / "game-output");
  std::string error;
  ASSERT_TRUE(outputs->write("sub/shot.txt", "picture", error)) << error;
  EXPECT_TRUE(fs::is_empty(dir / "target"));
  EXPECT_EQ(slurp(dir / "moved" / "sub" / "shot.txt"), "picture");

  // The next fresh folder is another, never the link.
  EXPECT_EQ(OutputFolder::fresh(dir, "game")->path(), dir / "game-output-2");
}

// A folder that cannot be made is told with its real cause.
TEST(OutputFolder, AFolderThatCannotBeMadeIsToldWhy) {
  const fs::path dir = testFolder();
  std::ofstream(dir / "plain") << "a file, not a folder";
  OutputFolder outputs(dir / "plain" / "out");
  std::string error;
  EXPECT_FALSE(outputs.write("a.txt", "x", error));
  EXPECT_NE(error.find("cannot make the output folder"), std::string::npos) << error;
  EXPECT_NE(error.find("Not a directory"), std::string::npos) << error;
}

}  // namespace
}  // namespace host::sim
