// Game files that are no regular files, or huge ones, played on the real
// program: a pipe, a link to /dev/zero and a 4 GiB sparse file under the
// game's file names neither hang the game nor flood it. A pipe or a device is
// an unreadable file; a huge file is read only as far as its first MiB.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/screen_scripts.hpp"

namespace {

using namespace screens_scripts;
namespace fs = std::filesystem;

struct SpecialKind {
  const char* name;
  std::function<void(const fs::path&)> make;
  bool readable;  // whether the game takes it for a file it can read
};

std::vector<SpecialKind> kinds() {
  return {
      {"fifo", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0666), 0); }, false},
      {"zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }, false},
      {"sparse",
       [](const fs::path& p) {
         play::writeFile(p, "");
         fs::resize_file(p, 4ULL << 30);
       },
       true},
  };
}

// A fresh game directory with the files named replaced as the kind makes them.
fs::path directoryWith(const SpecialKind& kind, const std::string& name,
                       const std::vector<const char*>& files) {
  const auto dir = play::gameDirectory("special_" + name + "_" + kind.name);
  for (const char* file : files) {
    fs::remove(dir / file);
    kind.make(dir / file);
  }
  return dir;
}

// Runs the script in the directory, stopped after a minute of real time if
// it hangs; returns the runner's standard output.
std::string runLimited(const fs::path& dir, const std::string& name, const std::string& script) {
  play::writeFile(dir / (name + ".script"), script);
  const std::string folder = "'" + dir.string() + "'";
  const std::string command = "timeout 60 '" + std::string(PELKARONDE_BINARY_DIR) +
                              "/pelkaronde-script' --user-dir " + folder + " --data-dir " + folder +
                              " --output " + folder + " '" + (dir / (name + ".script")).string() +
                              "' > '" + (dir / (name + ".out")).string() + "' 2>&1";
  const int status = std::system(command.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << play::readFile(dir / (name + ".out"));
  return play::readFile(dir / (name + ".out"));
}

// Start-up, the H view, a game to its end and the exit.
const std::string kGame = kIdleGame + at(kCountdownKeyAt, "key h") +
                          at(kCountdownKeyAt + 3000, "video view.vid") +
                          at(kCountdownKeyAt + 3100, "key x") + at(kIdlePromptAt, "key n") +
                          at(kIdlePromptAt + 1000, "key x") + "end 50000\n";
// The start-up picture and the first seconds of a game.
const std::string kStart = "at 3000 video start.vid\nat 3100 key n\nat 9000 video play.vid\n";
// The instructions, with the help text.
const std::string kHelp = "at 0 key y\n" + at(5500, "text help.txt") + "end 6000\n";

TEST(SpecialGameFiles, NeitherHangNorFloodTheGame) {
  // The H view with no table, and with a table of default rows; the start
  // with no picture and normal pace.
  const auto noTable = play::gameDirectory("special_reference_no_table");
  runLimited(noTable, "game", kGame);
  const auto defaults = play::gameDirectory("special_reference_defaults");
  play::writeFile(defaults / "PELKAR.HSC",
                  fiveLines(kDefaultLine, kDefaultLine, kDefaultLine, kDefaultLine, kDefaultLine));
  runLimited(defaults, "game", kGame);
  ASSERT_NE(play::readFile(noTable / "view.vid"), play::readFile(defaults / "view.vid"));
  const auto noPicture = play::gameDirectory("special_reference_no_picture");
  fs::remove(noPicture / "PELKAR.SCR");
  runLimited(noPicture, "start", kStart);

  for (const SpecialKind& kind : kinds()) {
    SCOPED_TRACE(kind.name);
    const auto table = directoryWith(kind, "table", {"PELKAR.HSC"});
    const std::string game = runLimited(table, "game", kGame);
    EXPECT_NE(game.find("program ended with status 0"), std::string::npos) << game;
    // A table that cannot be read is none; a huge one holds no record.
    EXPECT_TRUE(play::readFile(table / "view.vid") ==
                play::readFile((kind.readable ? defaults : noTable) / "view.vid"));
    // The table is written anew in place of what was there.
    ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(table / "PELKAR.HSC")));
    EXPECT_EQ(play::readFile(table / "PELKAR.HSC"),
              fiveLines(kDefaultLine, kDefaultLine, kDefaultLine, kDefaultLine, kDefaultLine));

    // No picture is loaded, and the liquid keeps its pace: a PELKAR.SLW that
    // can be read slows it, whatever it holds, so a huge one is left out.
    const auto start = kind.readable ? directoryWith(kind, "start", {"PELKAR.SCR"})
                                     : directoryWith(kind, "start", {"PELKAR.SCR", "PELKAR.SLW"});
    runLimited(start, "start", kStart);
    for (const char* shot : {"start.vid", "play.vid"}) {
      EXPECT_TRUE(play::readFile(start / shot) == play::readFile(noPicture / shot)) << shot;
    }

    // The help file is missing, or shown as the little it holds.
    const auto help = directoryWith(kind, "help", {"PELKAR.HLP"});
    runLimited(help, "help", kHelp);
    EXPECT_EQ(textRow(play::readFile(help / "help.txt"), 10, 20, 58) ==
                  "HELP FILE -> PELKAR.HLP   NOT FOUND....",
              !kind.readable);
  }
}

}  // namespace
