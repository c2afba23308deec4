/*
 * Tests of the game file functions, each run inside simulate against a fresh directory under the
 * build tree that is set as machine().gameDirectory; files are laid down with put and read back
 * with contents.
 */
#include "host/files.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "host/sim/testing.hpp"

namespace host {
namespace {

namespace fs = std::filesystem;
using sim::simulate;

// A fresh directory under the build tree for one test.
fs::path freshDirectory(const std::string& name) {
  const fs::path dir = fs::path(PELKARONDE_BINARY_DIR) / "test-files" / "host" / name;
  // Emptied first so that files from an earlier run cannot change a result.
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

void put(const fs::path& path, const std::string& bytes) {
  // The stream is a temporary that closes at the end of the statement, so the bytes are on disk
  // before the test goes on.
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(GameFiles, NamesMatchWhateverTheCaseOnDisk) {
  const fs::path dir = freshDirectory("case");
  put(dir / "pelkar.hsc", "scores");
  put(dir / "Pelkar.Hlp", "help");
  simulate([&] {
    machine().gameDirectory = dir;
    EXPECT_EQ(gameFilePath("PELKAR.HSC"), dir / "pelkar.hsc");
    // Only the case of the letters differs, so the entry's own spelling comes back.
    EXPECT_EQ(gameFilePath("pelkar.HLP"), dir / "Pelkar.Hlp");
    EXPECT_TRUE(gameFileReadable("PELKAR.HSC"));
    // A name with no file keeps the case it was given, for creating it.
    EXPECT_EQ(gameFilePath("PELKAR.SLW"), dir / "PELKAR.SLW");
    EXPECT_FALSE(gameFileReadable("PELKAR.SLW"));
  });
}

TEST(GameFiles, AnExactMatchWinsOverOtherCases) {
  const fs::path dir = freshDirectory("exact");
  put(dir / "a.txt", "lower");
  put(dir / "A.TXT", "upper");
  put(dir / "A.txt", "mixed");
  simulate([&] {
    machine().gameDirectory = dir;
    EXPECT_EQ(gameFilePath("A.txt"), dir / "A.txt");
    EXPECT_EQ(gameFilePath("a.TXT"), dir / "A.TXT");  // the first in byte order, every time
  });
}

TEST(GameFiles, NamesThatReachElsewhereAreRefused) {
  const fs::path dir = freshDirectory("refused");
  // The file really exists one level up, so "../OUTSIDE.TXT" would find it if the name were not
  // refused.
  put(dir.parent_path() / "OUTSIDE.TXT", "not the game's");
  simulate([&] {
    machine().gameDirectory = dir;
    const std::string names[] = {
        "",       ".",        "..",   "../OUTSIDE.TXT",          "..\\OUTSIDE.TXT", "/etc/passwd",
        "C:FILE", "SUB/FILE", "A..B", std::string("OK\0.TXT", 7)};
    for (const std::string& name : names) {
      EXPECT_FALSE(gameFilePath(name)) << name;
      EXPECT_FALSE(gameFileReadable(name)) << name;
      OutputFile out;
      EXPECT_EQ(openOutput(name, out), FileError::accessDenied) << name;
    }
  });
}

TEST(GameFiles, OpeningFailuresAreTold) {
  const fs::path dir = freshDirectory("failures");
  fs::create_directory(dir / "SUBDIR");
  simulate([&] {
    machine().gameDirectory = dir;
    InputFile in;
    EXPECT_EQ(openInput("MISSING.TXT", in), FileError::fileNotFound);
    // SUBDIR exists but is a directory, which reading refuses, and so does writing when "subdir"
    // matches it ignoring case.
    EXPECT_EQ(openInput("SUBDIR", in), FileError::accessDenied);
    OutputFile out;
    EXPECT_EQ(openOutput("subdir", out), FileError::accessDenied);
    // With the directory missing, ENOENT is reported as pathNotFound both for reading and for
    // creating the temporary.
    machine().gameDirectory = dir / "nowhere";
    EXPECT_EQ(openInput("MISSING.TXT", in), FileError::pathNotFound);
    EXPECT_EQ(openOutput("NEW.TXT", out), FileError::pathNotFound);
  });
}

TEST(GameFiles, AWrittenFileTakesTheOldOnesPlaceOnlyWhenCommitted) {
  const fs::path dir = freshDirectory("commit");
  put(dir / "score.txt", "old");
  simulate([&] {
    machine().gameDirectory = dir;
    OutputFile out;
    ASSERT_EQ(openOutput("SCORE.TXT", out), FileError::none);
    ASSERT_EQ(writeOutput(out, "new bytes"), FileError::none);
    // Until the commit the new bytes sit only in the temporary file.
    EXPECT_EQ(contents(dir / "score.txt"), "old");
    ASSERT_EQ(commitOutput(out), FileError::none);
    EXPECT_EQ(contents(dir / "score.txt"), "new bytes");

    ASSERT_EQ(openOutput("SCORE.TXT", out), FileError::none);
    ASSERT_EQ(writeOutput(out, "dropped"), FileError::none);
    // The committed bytes stay, and the temporary is removed, which the count of one entry at the
    // end checks.
    discardOutput(out);
    EXPECT_EQ(contents(dir / "score.txt"), "new bytes");
  });
  // Nothing but the one file is left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace host
