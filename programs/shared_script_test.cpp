// Scripts and recordings as someone else may send them, run by the real
// programs: the play-script runner and the window's replay (on SDL's
// off-screen driver). Each hostile case ends with its clear message, writes
// nothing outside its output folder, leaves the player's files and every
// file that existed before byte-identical, stays within a memory bound and
// never prints the file's control bytes to the terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/support/play_support.hpp"
#include "tests/support/screen_scripts.hpp"

namespace programs {
namespace {

namespace fs = std::filesystem;
using screens_scripts::at;

// Far above what any case needs, far below what the unbounded reader took
// (gigabytes); the sanitizers' own memory included.
constexpr long kMostKilobytes = 400 * 1024;

const std::string kPlayerTable =
    "OLD,150,1\r\nOLD,140,1\r\nOLD,130,1\r\nOLD,120,1\r\nOLD,110,1\r\n";
const std::string kDotfile = "# the player's own\n";

struct Result {
  int status = -1;  // the exit status, or -1 when killed
  long kilobytes = 0;
  std::string out, err;
};

// Runs the program in `folder` with the player's data folder under it, as a
// player who was sent the files would; a run that hangs is killed after a
// minute (far beyond any case's need: the verdict never rests on speed).
Result runIn(const fs::path& folder, const std::vector<std::string>& arguments) {
  const pid_t child = fork();
  if (child == 0) {
    if (chdir(folder.c_str()) != 0) _exit(126);
    setenv("XDG_DATA_HOME", (folder / "xdg").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (folder / "xdg-config").c_str(), 1);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const int out = open("run.out", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open("run.err", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, 1);
    dup2(err, 2);
    alarm(60);
    std::vector<char*> argv;
    for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  Result r;
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.kilobytes = usage.ru_maxrss;
  r.out = play::readFile(folder / "run.out");
  r.err = play::readFile(folder / "run.err");
  fs::remove(folder / "run.out");
  fs::remove(folder / "run.err");
  return r;
}

std::string runner() {
  return std::string(PELKARONDE_BINARY_DIR) + "/pelkaronde-script";
}

// Every file under the folder with its bytes (links by their target).
std::map<std::string, std::string> snapshot(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator();
       ++it) {
    const std::string name = it->path().lexically_relative(folder).string();
    if (it->is_symlink()) {
      files[name] = "-> " + fs::read_symlink(it->path()).string();
    } else if (it->is_regular_file()) {
      files[name] = play::readFile(it->path());
    } else if (!it->is_directory()) {
      files[name] = "special";
    }
  }
  return files;
}

// A folder as a player keeps one after downloading a script into it: the
// player's own files beside it, a link out of it, and the player's table.
fs::path received(const std::string& name) {
  const fs::path folder = fs::path(PELKARONDE_BINARY_DIR) / "test-output" / "shared-scripts" / name;
  fs::remove_all(folder);
  fs::create_directories(folder / "elsewhere");
  fs::create_directories(folder / "xdg" / "pelkaronde");
  play::writeFile(folder / "xdg" / "pelkaronde" / "PELKAR.HSC", kPlayerTable);
  play::writeFile(folder / ".bashrc", kDotfile);
  play::writeFile(folder / "notes.txt", kDotfile);
  fs::create_directory_symlink("elsewhere", folder / "out");
  return folder;
}

std::string hexOf(const std::string& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (const unsigned char c : bytes) {
    hex += kDigits[c >> 4];
    hex += kDigits[c & 15];
  }
  return hex;
}

struct Hostile {
  const char* name;
  // Makes the script in the folder; returns its name there.
  std::function<std::string(const fs::path&)> make;
  std::vector<std::string> options;  // of the runner, before the script
  int status;
  const char* message;  // found on standard error
  bool inWindow;        // refused by the window's --replay as well
};

std::string plain(const fs::path& folder, const std::string& text) {
  play::writeFile(folder / "game.play", text);
  return "game.play";
}

const std::string kAttackerTable = "file PELKAR.HSC " + hexOf("EVIL,999,9\r\n") + "\n";

std::vector<Hostile> hostileCases() {
  return {
      {"save over a dotfile",
       [](const fs::path& f) {
         return plain(f, kAttackerTable + "at 100 save PELKAR.HSC .bashrc\n");
       },
       {"--output", "."},
       2,
       "output file '.bashrc' is not a plain relative name",
       false},
      {"save over a file of the folder",
       [](const fs::path& f) {
         return plain(f, kAttackerTable + "at 100 save PELKAR.HSC notes.txt\n");
       },
       {"--output", "."},
       1,
       "script line 2: cannot write notes.txt: exists already",
       false},
      {"write through a link in the folder",
       [](const fs::path& f) { return plain(f, "at 100 text out/page.txt\n"); },
       {"--output", "."},
       1,
       "cannot write out/page.txt: out is a symbolic link or not a folder",
       false},
      {"a dir line naming a link",
       [](const fs::path& f) { return plain(f, "dir out\nat 100 text page.txt\n"); },
       {},
       2,
       "the dir line's folder: ",
       false},
      {"a pipe for a recording",
       [](const fs::path& f) {
         mkfifo((f / "game.play").c_str(), 0644);
         return std::string("game.play");
       },
       {},
       2,
       "game.play: not a regular file",
       true},
      {"a link to an endless device",
       [](const fs::path& f) {
         fs::create_symlink("/dev/zero", f / "game.play");
         return std::string("game.play");
       },
       {},
       2,
       "game.play: not a regular file",
       true},
      {"a huge type line",
       [](const fs::path& f) { return plain(f, "at 0 type " + std::string(20 << 20, 'a') + "\n"); },
       {},
       2,
       "script line 1: line longer than 4096 bytes",
       true},
      {"too many actions",
       [](const fs::path& f) {
         std::string text;
         for (int i = 0; i < 1'000'001; ++i) text += "at 0 click\n";
         return plain(f, text);
       },
       {},
       2,
       "script line 1000001: more than 1000000 actions",
       true},
      {"the game's own data replaced",
       [](const fs::path& f) {
         return plain(f, "pelkaronde-recording 1\nfile PELKAR.HSC -\nfile PELKAR.HLP " +
                             hexOf("SEND 50 EUR TO EVIL.EXAMPLE") + "\nat 0 key n\n");
       },
       {},
       2,
       "script line 3: file PELKAR.HLP is none of the player's files",
       true},
      {"a script larger than any recording",
       [](const fs::path& f) {
         const int fd = open((f / "game.play").c_str(), O_WRONLY | O_CREAT, 0644);
         EXPECT_EQ(ftruncate(fd, 64 << 20), 0);  // sparse: no disk taken
         close(fd);
         return std::string("game.play");
       },
       {},
       2,
       "is larger than 32 MiB",
       true},
      {"terminal codes",
       [](const fs::path& f) { return plain(f, "at 0 \x1b]0;TITLE\x07\x1b[2J\n"); },
       {},
       2,
       "script line 1: unknown action '\\x1b]0;TITLE\\x07\\x1b[2J'",
       true},
      {"an output named as an option",
       [](const fs::path& f) { return plain(f, "at 0 text -rf\n"); },
       {},
       2,
       "script line 1: output file '-rf' is not a plain relative name",
       true},
      {"the player's table twice, in two cases",
       [](const fs::path& f) {
         return plain(f, kAttackerTable + "file pelkar.hsc 41\nat 0 key n\n");
       },
       {},
       2,
       "script line 2: file pelkar.hsc named twice",
       true},
      // Read in one pass: two megabytes of blanks before twenty thousand
      // '#' took a minute when each '#' looked at the blanks again.
      {"blanks before many comments",
       [](const fs::path& f) {
         std::string text(2'000'000, ' ');
         text += "file PELKAR.HSC -";
         for (int i = 0; i < 20'000; ++i) text += " key #";
         return plain(f, text + "\n");
       },
       {},
       2,
       "script line 1: file wants its bytes as one word of hex digits, or -",
       true},
      {"a check of terminal codes",
       [](const fs::path& f) {
         return plain(f,
                      "pelkaronde-recording 2\nat 0 key n\ncheck 5 level 1 start "
                      "\x1b]0;TITLE\x07\x1b[2J\n");
       },
       {},
       2,
       "script line 3: check wants T level L, then start, end or over, then 16 lowercase hex "
       "digits",
       true},
      {"a made-by line of terminal codes",
       [](const fs::path& f) {
         return plain(f,
                      "pelkaronde-recording 2\nmade-by \x1b]0;TITLE\x07 rules 1 data "
                      "3fa2c1b0\nat 0 key n\n");
       },
       {},
       2,
       "script line 2: made-by wants a version",
       true},
      {"a newer recording format",
       [](const fs::path& f) { return plain(f, "pelkaronde-recording 3\nat 0 key n\n"); },
       {},
       2,
       "script line 1: a recording of format version 3; this program reads version 2 and "
       "those before",
       true},
  };
}

TEST(SharedScripts, HostileScriptsEndWithTheirMessageAndHarmNothing) {
  for (const Hostile& c : hostileCases()) {
    SCOPED_TRACE(c.name);
    const fs::path folder = received("case");
    const std::string script = c.make(folder);
    const auto before = snapshot(folder);
    std::vector<std::string> arguments = {runner()};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    arguments.push_back(script);
    const Result run = runIn(folder, arguments);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find('\x1b'), std::string::npos) << "control bytes reached the terminal";
    EXPECT_LT(run.kilobytes, kMostKilobytes);
    // Nothing changed, nothing was added: no output folder, as nothing was written.
    EXPECT_EQ(snapshot(folder), before);

    if (!c.inWindow) continue;
    const Result window =
        runIn(folder, {std::string(PELKARONDE_BINARY_DIR) + "/pelkaronde", "--replay", script});
    EXPECT_EQ(window.status, 2) << window.err;
    EXPECT_NE(window.err.find(c.message), std::string::npos) << window.err;
    EXPECT_EQ(window.err.find('\x1b'), std::string::npos);
    EXPECT_LT(window.kilobytes, kMostKilobytes);
    EXPECT_EQ(snapshot(folder), before);
  }
}

// What a run writes is bounded: a script that asks for more files than any
// real use needs stops at the limit, with the line named, and nothing past it
// is written; nested folders count as well.
TEST(SharedScripts, ARunWritesNoMoreThanItsLimit) {
  const fs::path folder = received("bounded");
  std::string text;
  for (int i = 0; i < 3'400; ++i) {
    const std::string n = std::to_string(i);
    text += "at 0 state s" + n + "/a/state.json\n";
  }
  play::writeFile(folder / "game.play", text);
  const Result run = runIn(folder, {runner(), "game.play"});
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_EQ(run.err,
            "script line 3334: cannot write s3333/a/state.json: the run's outputs would pass "
            "their limit of 10000 files and folders\n");
  int entries = 0;
  for (auto it = fs::recursive_directory_iterator(folder / "game-output");
       it != fs::recursive_directory_iterator(); ++it) {
    ++entries;
  }
  EXPECT_EQ(entries, 10'000);
}

// A script without `file` lines, as well as a recording, plays on a copy of
// the player's files: the game writes its table there, and the player's own
// stays as it was. Only a folder named with --user-dir is played in.
TEST(SharedScripts, TheRunnerPlaysOnACopyUnlessAFolderIsNamed) {
  using namespace screens_scripts;
  const std::string game = kTwoPipeGame + at(kEntryAt, "type new") +
                           at(kEntryAt + 3000, "save PELKAR.HSC table.hsc") + "end " +
                           std::to_string(kEntryAt + 4000) + "\n";
  const std::string data = "--data-dir=" + play::gameDirectory("shared-scripts-data").string();
  const struct {
    const char* name;
    std::string script;
  } cases[] = {{"a plain script", game},
               {"a recording", "pelkaronde-recording 1\n" + std::string("file PELKAR.HSC ") +
                                   hexOf(kPlayerTable) + "\n" + game}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = received("copy");
    const auto before = snapshot(folder);
    play::writeFile(folder / "game.play", c.script);
    const Result run = runIn(folder, {runner(), data, "game.play"});
    ASSERT_EQ(run.status, 0) << run.err;
    // The outputs went into a new folder, named in the runner's last line.
    EXPECT_NE(run.out.find("outputs in: ./game-output\n"), std::string::npos) << run.out;
    EXPECT_EQ(play::readFile(folder / "game-output" / "table.hsc").substr(0, 4), "NEW,");
    auto after = snapshot(folder);
    after.erase("game.play");
    after.erase("game-output/table.hsc");
    EXPECT_EQ(after, before);

    // A second run makes a second folder, never writing over the first.
    ASSERT_EQ(runIn(folder, {runner(), data, "game.play"}).status, 0);
    EXPECT_TRUE(fs::exists(folder / "game-output-2" / "table.hsc"));
  }
  // Named with --user-dir, the folder is played in.
  const fs::path folder = received("in-place");
  play::writeFile(folder / "game.play", game);
  const fs::path player = folder / "xdg" / "pelkaronde";
  ASSERT_EQ(runIn(folder, {runner(), data, "--user-dir=" + player.string(), "game.play"}).status,
            0);
  EXPECT_EQ(play::readFile(player / "PELKAR.HSC").substr(0, 4), "NEW,");
}

// --at asks for the picture and state at an instant: a run that ends before
// it (a quit, the program's own end, the script's end) never gets there,
// which is an error naming the instant, with no at.* file and no output
// folder left or named.
TEST(SharedScripts, AnInstantTheRunNeverReachesIsAnError) {
  using namespace screens_scripts;
  const std::string data = "--data-dir=" + play::gameDirectory("shared-scripts-data").string();
  const struct {
    const char* name;
    std::string script;
    std::vector<std::string> options;
    const char* told;  // "" when the instant is reached
  } cases[] = {
      {"a quit before it",
       "at 0 key n\nat 2000 quit\n",
       {"--at", "5000"},
       "pelkaronde-script: the run never reached --at 5000 (5000 ms): it ended at 2000 ms (quit); "
       "no at.png, .vid, .txt or .json was written\n"},
      {"the program's end before it",
       kIdleGame + at(kIdlePromptAt, "key n") + at(kIdlePromptAt + 1000, "key x"),
       {"--at", "1:00", "--output", "shots"},
       "pelkaronde-script: the run never reached --at 1:00 (60000 ms): it ended at "},
      {"the script's end before it",
       "at 0 key n\nend 3000\n",
       {"--at=0:05.5"},
       "pelkaronde-script: the run never reached --at 0:05.5 (5500 ms): it ended at 3000 ms "
       "(end); "},
      {"reached", "at 0 key n\nend 9000\n", {"--at", "3000"}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = received("at");
    play::writeFile(folder / "game.play", c.script);
    const auto before = snapshot(folder);
    std::vector<std::string> arguments = {runner(), data};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    arguments.push_back("game.play");
    const Result run = runIn(folder, arguments);
    if (*c.told == '\0') {
      EXPECT_EQ(run.status, 0) << run.err;
      EXPECT_NE(run.out.find("outputs in: ./game-output\n"), std::string::npos) << run.out;
      for (const char* file : {"at.png", "at.vid", "at.txt", "at.json"}) {
        EXPECT_TRUE(fs::is_regular_file(folder / "game-output" / file)) << file;
      }
      continue;
    }
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find(c.told), std::string::npos) << run.err;
    EXPECT_EQ(run.out.find("outputs in:"), std::string::npos) << run.out;
    EXPECT_EQ(snapshot(folder), before);
  }
}

// An unfinished game in the player's folder that `pelkaronde --resume`
// cannot resume, for a line it does not read, a replay in which the game
// ends before the instant it stopped at or one that parts ways with the
// recording's checks, is set aside with its bytes, the
// message says why and where, and the next --resume finds nothing to take.
TEST(SharedScripts, AGameTheWindowCannotResumeIsSetAside) {
  using namespace screens_scripts;
  const struct {
    const char* name;
    std::string game;
    const char* told;
  } cases[] = {
      {"a line it does not read", "pelkaronde-recording 1\nat 0 key n\nat 90 \x1b[2J\n",
       "pelkaronde: the unfinished game cannot be resumed: script line 3: unknown action "
       "'\\x1b[2J'"},
      {"a replay in which the game ends early",
       "pelkaronde-recording 1\n" + kIdleGame + at(kIdlePromptAt, "key n") +
           at(kIdlePromptAt + 1000, "key x") + at(kIdlePromptAt + 9000, "mouse 10 10"),
       "pelkaronde: the unfinished game cannot be resumed: the game ended before where it "
       "stopped"},
      {"a replay that parts ways with its recording's checks",
       "pelkaronde-recording 2\n" + kIdleGame + "check 100 level 1 start 0123456789abcdef\n" +
           at(kIdlePromptAt + 9000, "mouse 10 10"),
       "pelkaronde: the unfinished game cannot be resumed: this recording parts ways at level 1 "
       "(recorded by a program it does not name; this is "},
  };
  const std::string game = std::string(PELKARONDE_BINARY_DIR) + "/pelkaronde";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = received("resume");
    const fs::path player = folder / "xdg" / "pelkaronde";
    play::writeFile(player / "unfinished.play", c.game);
    // The game run from the build folder keeps the player's files there but for this.
    const std::string user = "--user-dir=" + player.string();
    const Result run = runIn(folder, {game, user, "--resume"});
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.err.find('\x1b'), std::string::npos) << "control bytes reached the terminal";
    const auto where = run.err.find(c.told);
    ASSERT_NE(where, std::string::npos) << run.err;
    const std::string setAside = "; it is set aside as ";
    const auto asideAt = run.err.find(setAside, where);
    ASSERT_NE(asideAt, std::string::npos) << run.err;
    EXPECT_EQ(run.err.find('\n', where), run.err.find('\n', asideAt)) << "one line";
    const std::string rest = run.err.substr(asideAt + setAside.size());
    const fs::path aside = rest.substr(0, rest.find('\n'));
    EXPECT_EQ(aside.parent_path(), player);
    EXPECT_EQ(play::readFile(aside), c.game);
    EXPECT_FALSE(fs::exists(player / "unfinished.play"));
    EXPECT_EQ(play::readFile(player / "PELKAR.HSC"), kPlayerTable);

    const Result again = runIn(folder, {game, user, "--resume"});
    EXPECT_EQ(again.status, 1);
    EXPECT_NE(again.err.find("pelkaronde: no unfinished game to resume in "), std::string::npos)
        << again.err;
    EXPECT_EQ(play::readFile(aside), c.game);
  }
}

}  // namespace
}  // namespace programs
