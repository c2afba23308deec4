/*
 * Drives the folder functions against made-up environments and a real tree of folders under the
 * build folder. Each test runs a table of cases under SCOPED_TRACE, so a failure names its case.
 */
#include "host/kit/game_folders.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <map>

namespace host {
namespace {

namespace fs = std::filesystem;

TEST(GameFolders, ThePlayersFolderFollowsTheDesktopsRules) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> environment;
    fs::path expected;
  };
  const Case cases[] = {
      {"data home set", {{"XDG_DATA_HOME", "/x/data"}, {"HOME", "/home/p"}}, "/x/data/pelkaronde"},
      {"data home unset", {{"HOME", "/home/p"}}, "/home/p/.local/share/pelkaronde"},
      {"data home empty",
       {{"XDG_DATA_HOME", ""}, {"HOME", "/home/p"}},
       "/home/p/.local/share/pelkaronde"},
      {"data home relative",
       {{"XDG_DATA_HOME", "data"}, {"HOME", "/home/p"}},
       "/home/p/.local/share/pelkaronde"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Names absent from the case's map read as unset (null). The pointers stay valid because `c`
    // outlives each call.
    const Environment environment = [&c](const char* name) -> const char* {
      const auto found = c.environment.find(name);
      return found == c.environment.end() ? nullptr : found->second.c_str();
    };
    EXPECT_EQ(playerFolder("pelkaronde", environment), c.expected);
  }
}

TEST(GameFolders, AnInstallReadsItsDataBesideItselfAndABuildFolderServesAsBoth) {
  // The tree is removed first, so files left by an earlier run cannot change the outcome.
  const fs::path root = fs::path(PELKARONDE_BINARY_DIR) / "test-files" / "host" / "folders";
  fs::remove_all(root);
  // A moved install: games/ holds the program, and ../share/games/pelkaronde from there is its
  // data.
  const fs::path installed = root / "moved" / "usr";
  fs::create_directories(installed / "games");
  fs::create_directories(installed / "share" / "games" / "pelkaronde");
  // build has no ../share/games/pelkaronde beside it, so it is taken for a build folder.
  fs::create_directories(root / "build");
  const fs::path fromProgram = "../share/games/pelkaronde";
  const fs::path xdg = "/home/p/.local/share/pelkaronde";
  const fs::path data = installed / "share" / "games" / "pelkaronde";
  struct Case {
    const char* name;
    fs::path program;
    std::optional<fs::path> dataDir, playerDir;
    GameFolders expected;
  };
  // In "build folder" the data and the player's folder are both root/build, so data comes back
  // empty. Naming a data folder means no build folder, so the player's folder falls back to xdg.
  const Case cases[] = {
      {"installed", installed / "games", {}, {}, {data, xdg, true, false}},
      {"installed, player's folder named",
       installed / "games",
       {},
       "/p",
       {data, "/p", true, false}},
      {"installed, data folder named", installed / "games", "/d", {}, {"/d", xdg, true, false}},
      {"build folder", root / "build", {}, {}, {"", root / "build", false, true}},
      {"build folder, player's folder named",
       root / "build",
       {},
       "/p",
       {root / "build", "/p", true, true}},
      {"build folder, data folder named", root / "build", "/d", {}, {"/d", xdg, true, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const GameFolders folders =
        chooseGameFolders(c.program, fromProgram, c.dataDir, c.playerDir, xdg);
    EXPECT_EQ(folders.data, c.expected.data);
    EXPECT_EQ(folders.player, c.expected.player);
    EXPECT_EQ(folders.makePlayer, c.expected.makePlayer);
    EXPECT_EQ(folders.built, c.expected.built);
  }
}

TEST(GameFolders, AFolderThatCannotBeWrittenIsToldWithThePathAtFault) {
  const fs::path root = fs::path(PELKARONDE_BINARY_DIR) / "test-files" / "host" / "writable";
  fs::remove_all(root);
  fs::create_directories(root / "folder");
  fs::create_directories(root / "locked");
  std::ofstream(root / "file") << "x";
  // Owner read and search only: no entry can be made in it.
  fs::permissions(root / "locked", fs::perms::owner_read | fs::perms::owner_exec);
  struct Case {
    fs::path folder;
    std::string expected;
  };
  // The missing to/be/made path is judged at root/folder. The paths under file fail with ENOTDIR
  // until the walk up reaches file itself.
  const Case cases[] = {
      {root / "folder", ""},
      {root / "folder" / "to" / "be" / "made", ""},
      {root / "file", (root / "file").string() + " is not a folder"},
      {root / "file" / "pelkaronde", (root / "file").string() + " is not a folder"},
      {root / "file" / "a" / "b", (root / "file").string() + " is not a folder"},
      // Root writes in any folder, whatever its permissions.
      {root / "locked" / "pelkaronde",
       ::geteuid() == 0 ? "" : (root / "locked").string() + ": Permission denied"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    EXPECT_EQ(folderWriteProblem(c.folder), c.expected);
  }
  // folderWriteProblem made none of the folders it looked at.
  EXPECT_FALSE(fs::exists(root / "folder" / "to"));
  // Full permissions are given back to the locked folder.
  fs::permissions(root / "locked", fs::perms::owner_all);
}

}  // namespace
}  // namespace host
