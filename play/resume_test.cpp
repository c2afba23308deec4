// A game closed mid-level in the window (SDL's off-screen driver, events
// pushed into SDL's queue at instants of a wall clock that moves only while
// the window waits) and resumed: the resumed game ends with the same table,
// text and graphics memory as its whole recording played in one go, and it
// cannot be resumed twice.
#include "play/resume.hpp"

#include <SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "host/kit/pointer_map.hpp"
#include "host/pc/memory_image.hpp"
#include "host/sim/scratch.hpp"
#include "host/sim/simulation.hpp"
#include "play/played_game_test.hpp"
#include "play/recording.hpp"
#include "screens/pelkar.hpp"
#include "services/program.hpp"
#include "tests/support/play_support.hpp"
#include "tests/support/simulate.hpp"
#include "tests/support/virtual_wall.hpp"

namespace play {
namespace {

namespace fs = std::filesystem;
using host::kMillisecond;
using host::kSecond;
using host::Nanos;

// The screen as it stands: graphics and text memory (what a resume must
// bring back), read with or without a front end attached.
End screenHere() {
  const auto& m = host::machine();
  End end;
  end.video = host::videoImageFile(m);
  end.text.assign(m.text.begin(), m.text.begin() + host::kTextColumns * host::kTextRows * 2);
  return end;
}

void planKey(play::VirtualWall& wall, Nanos at, SDL_Keycode sym, const char* text) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.keysym.sym = sym;
  wall.plan(at, event);
  SDL_Event typed{};
  typed.type = SDL_TEXTINPUT;
  std::snprintf(typed.text.text, sizeof typed.text.text, "%s", text);
  wall.plan(at, typed);
  event.type = SDL_KEYUP;
  wall.plan(at, event);
}

// A click at a point of the screen in driver units.
void planClick(play::VirtualWall& wall, Nanos at, int x, int y) {
  const int w = smallWindow().width, h = smallWindow().height;
  const auto to = host::windowPoint({{0, 0, w, h}, w, h, w, h}, {x, y});
  SDL_Event event{};
  event.type = SDL_MOUSEMOTION;
  event.motion.x = to.x;
  event.motion.y = to.y;
  wall.plan(at, event);
  event = SDL_Event{};
  event.type = SDL_MOUSEBUTTONDOWN;
  event.button.button = SDL_BUTTON_LEFT;
  wall.plan(at + 100 * kMillisecond, event);
  event.type = SDL_MOUSEBUTTONUP;
  wall.plan(at + 200 * kMillisecond, event);
}

void planClose(play::VirtualWall& wall, Nanos at) {
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  wall.plan(at, quit);
}

// The first part: pipes laid, then the window closed mid-level.
bool playAndClose(const fs::path& dir) {
  play::VirtualWall wall;
  planKey(wall, 700 * kMillisecond, SDLK_n, "n");
  planClick(wall, 8 * kSecond, 300, 100);
  planClick(wall, 9 * kSecond, 200, 60);
  planClose(wall, 12 * kSecond);
  host::sdl::Window window(smallWindow(), &wall);
  host::attachFrontEnd(&window);
  host::machine().gameDirectory = dir;
  host::machine().timeOfDayOffset = 12 * 3600 * kSecond;
  GameRecording recording(std::nullopt, dir, {}, unfinishedGame(dir));
  const int status = host::runProgram(entry);
  recording.finish(window.now());
  host::attachFrontEnd(nullptr);
  return status == 0;
}

// The second: resumed as `pelkaronde --resume` does, played on to the
// exit screen, closed there; the whole recording goes to dir/whole.play.
bool resumeAndFinish(const fs::path& dir) {
  const TakenGame taken = takeUnfinishedGame(dir);
  EXPECT_FALSE(fs::exists(unfinishedGame(dir))) << "resumed twice";
  play::VirtualWall wall;
  planClick(wall, 2 * kSecond, 340, 120);
  planKey(wall, 30 * kSecond, SDLK_n, "n");  // no new game
  planClose(wall, 40 * kSecond);
  host::sdl::Window window(smallWindow(), &wall);
  host::attachFrontEnd(&window);
  const host::sim::ScratchDirectory copy({dir}, taken.script.files);
  host::machine().gameDirectory = copy.path();
  host::machine().timeOfDayOffset = host::sim::startOffset(taken.script.start);
  std::optional<GameRecording> recording;
  Resumption resumption(window, taken.script, [&] {
    host::machine().gameDirectory = dir;
    recording.emplace(dir / "whole.play", dir, nullptr, unfinishedGame(dir), taken.begun);
  });
  const int status = host::runProgram(entry);
  const End end = screenHere();
  play::writeFile(dir / "end.vid", end.video);
  play::writeFile(dir / "end.txt", end.text);
  recording->finish(window.now());
  host::attachFrontEnd(nullptr);
  EXPECT_TRUE(resumption.handedOver());
  // The game ended: nothing is left to resume.
  EXPECT_FALSE(fs::exists(unfinishedGame(dir)));
  return status == 0;
}

// The runner replays a recording with its checks to its end, and it never
// parts ways with them.
void expectReplayedWithItsChecks(const fs::path& file) {
  const std::string out = file.string() + ".out";
  const std::string command =
      "'" PELKARONDE_BINARY_DIR "/pelkaronde-script' '" + file.string() + "' > '" + out + "' 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << play::readFile(out);
  EXPECT_EQ(play::readFile(out).find("parts ways"), std::string::npos) << play::readFile(out);
}

TEST(Resume, AGameClosedMidLevelAndResumedEndsAsItsInputPlayedInOneGo) {
  const fs::path dir = play::gameDirectory("resume_closed");
  const std::string table = "AAA,120,1\r\nBBB,110,1\r\nCCC,105,1\r\nDDD,101,1\r\nEEE,0,1\r\n";
  play::writeFile(dir / "PELKAR.HSC", table);
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  ASSERT_TRUE(inChild([&] { return playAndClose(dir); }));
  const std::string unfinished = play::readFile(unfinishedGame(dir));
  ASSERT_NE(unfinished.find(" quit\n"), std::string::npos) << unfinished;
  expectCompactRoundTrip(unfinished, "the unfinished game");
  // Taken, then stopped before it was handed over: put back as it was.
  putBackUnfinishedGame(dir, takeUnfinishedGame(dir));
  EXPECT_EQ(play::readFile(unfinishedGame(dir)), unfinished);
  ASSERT_TRUE(inChild([&] { return resumeAndFinish(dir); }));
  EXPECT_THROW(takeUnfinishedGame(dir), std::runtime_error) << "resumed twice";

  // The whole recording, one go in the simulation, to the window's closing.
  std::string whole = play::readFile(dir / "whole.play");
  expectCompactRoundTrip(whole, "the resumed game");
  const std::string firstPart =
      unfinished.substr(0, unfinished.rfind('\n', unfinished.find(" quit\n")) + 1);
  EXPECT_EQ(whole.rfind(firstPart, 0), 0u) << "the recording goes on from the first part";
  // Its checks go on after the resume, and it replays with them.
  EXPECT_NE(firstPart.find("\ncheck "), std::string::npos) << firstPart;
  EXPECT_NE(whole.find("\ncheck ", firstPart.size()), std::string::npos) << whole;
  expectReplayedWithItsChecks(dir / "whole.play");
  const auto quit = whole.rfind(" quit\n");
  ASSERT_NE(quit, std::string::npos);
  const auto lineStart = whole.rfind('\n', quit) + 1;
  const std::string at = whole.substr(lineStart + 3, quit - lineStart - 3);
  whole = whole.substr(0, lineStart) + "at " + at + " save PELKAR.HSC one.hsc\nend " + at + "\n";
  auto script = host::sim::parseScript(whole, dir, dir / "one-go");
  script.directory = dir;
  script.dataDirectory = dir;
  fs::remove_all(dir / "one-go");
  fs::create_directories(dir / "one-go");
  End window;
  window.video = play::readFile(dir / "end.vid");
  window.text = play::readFile(dir / "end.txt");
  // The player's table as the resumed game left it.
  const std::string kept = play::readFile(dir / "PELKAR.HSC");
  // The one go starts from the table as the first part found it.
  const auto outcome = host::sim::run(script, entry);
  EXPECT_EQ(outcome.error, "");
  const End oneGo = screenHere();
  EXPECT_TRUE(window.video == oneGo.video) << "graphics memory differs";
  EXPECT_TRUE(window.text == oneGo.text) << "text memory differs";
  EXPECT_EQ(play::readFile(dir / "one-go" / "one.hsc"), kept);
}

// The machine went off while the resumed game's first part was writing the
// table and its own recording: the table's temporary file is left, and the
// kept recording ends in a cut line. The resume drops the cut line, the
// table stays whole, and the leftover goes when the game next reads it.
TEST(Resume, AResumeAfterACrashMidWriteKeepsTheTableWhole) {
  const fs::path dir = play::gameDirectory("resume_crashed");
  const std::string table = "AAA,120,1\r\nBBB,110,1\r\nCCC,105,1\r\nDDD,101,1\r\nEEE,0,1\r\n";
  play::writeFile(dir / "PELKAR.HSC", table);
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  ASSERT_TRUE(inChild([&] { return playAndClose(dir); }));
  // As a crash leaves them: the recording without its closing and cut in
  // the middle of a line, and half a table in a dead writer's temporary file.
  std::string unfinished = play::readFile(unfinishedGame(dir));
  unfinished = unfinished.substr(0, unfinished.rfind('\n', unfinished.find(" quit\n")) + 1);
  play::writeFile(unfinishedGame(dir), unfinished + "at 12");
  play::writeFile(dir / ".PELKAR.HSC.999999.new", "ZZZ,9");
  ASSERT_TRUE(inChild([&] { return resumeAndFinish(dir); }));
  EXPECT_EQ(play::readFile(dir / "PELKAR.HSC"), table);
  EXPECT_FALSE(fs::exists(dir / ".PELKAR.HSC.999999.new"));
  EXPECT_EQ(play::readFile(dir / "whole.play").rfind(unfinished, 0), 0u)
      << "the recording goes on from the whole lines of the first part";
}

// The machine went off right after the recording's first check was written
// (the level's start, seconds after the game's last input): the resume goes
// on from that input, and the check comes again as the game goes on, once.
TEST(Resume, AGameCutShortAfterACheckGoesOnWithItsChecksOnce) {
  const fs::path dir = play::gameDirectory("resume_after_check");
  play::writeFile(dir / "PELKAR.HSC", "AAA,120,1\r\nBBB,110,1\r\nCCC,105,1\r\n");
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  ASSERT_TRUE(inChild([&] { return playAndClose(dir); }));
  std::string unfinished = play::readFile(unfinishedGame(dir));
  const auto check = unfinished.find("\ncheck ");
  ASSERT_NE(check, std::string::npos) << unfinished;
  unfinished = unfinished.substr(0, unfinished.find('\n', check + 1) + 1);
  ASSERT_TRUE(unfinished.ends_with(" level 1 start " +
                                   unfinished.substr(unfinished.size() - 17, 16) + "\n"))
      << unfinished;
  play::writeFile(unfinishedGame(dir), unfinished);
  ASSERT_TRUE(inChild([&] { return resumeAndFinish(dir); }));
  const std::string whole = play::readFile(dir / "whole.play");
  const std::string lastInput = unfinished.substr(0, check + 1);
  EXPECT_EQ(whole.rfind(lastInput, 0), 0u) << "the recording goes on from the last input";
  std::size_t starts = 0;
  for (auto at = whole.find(" level 1 start "); at != std::string::npos;
       at = whole.find(" level 1 start ", at + 1)) {
    ++starts;
  }
  EXPECT_EQ(starts, 1u) << whole;
  expectReplayedWithItsChecks(dir / "whole.play");
}

// What stands at a path, as a test compares it before and after: a link by
// its target, a pipe, a folder by its names, a file by its bytes (a large
// one by its size and its start).
std::string whatIs(const fs::path& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return "nothing";
  if (S_ISLNK(info.st_mode)) return "a link to " + fs::read_symlink(path).string();
  if (S_ISFIFO(info.st_mode)) return "a pipe";
  if (S_ISDIR(info.st_mode)) {
    std::string names = "a folder holding";
    for (const auto& entry : fs::directory_iterator(path)) {
      names += " " + entry.path().filename().string();
    }
    return names;
  }
  if (info.st_size > (1 << 20)) {
    std::string start(64, '\0');
    const int fd = ::open(path.c_str(), O_RDONLY);
    start.resize(static_cast<std::size_t>(std::max<ssize_t>(0, ::read(fd, start.data(), 64))));
    ::close(fd);
    return "a file of " + std::to_string(info.st_size) + " bytes starting " + start;
  }
  return "a file holding " + play::readFile(path);
}

// The games set aside in the player's folder so far.
std::set<fs::path> setAside(const fs::path& dir) {
  std::set<fs::path> aside;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("unfinished-") && name != "unfinished-resuming.play") {
      aside.insert(entry.path());
    }
  }
  return aside;
}

struct Unresumable {
  const char* name;
  std::function<void(const fs::path& file)> make;  // puts it where the game is kept
  const char* cause;                               // what the message says of it
};

std::vector<Unresumable> unresumableGames() {
  return {
      {"a line this program does not read",
       [](const fs::path& f) {
         play::writeFile(f, "pelkaronde-recording 1\nat 0 key n\nat 90 \x1b[2J\n");
       },
       "script line 3: unknown action '\\x1b[2J'"},
      {"a newer format",
       [](const fs::path& f) { play::writeFile(f, "pelkaronde-recording 3\nat 0 key n\n"); },
       "script line 1: a recording of format version 3; this program reads version 2 and "
       "those before"},
      {"larger than any recording",
       [](const fs::path& f) {
         play::writeFile(f, "pelkaronde-recording 1\nat 0 key n\n");
         EXPECT_EQ(::truncate(f.c_str(), 100 << 20), 0);  // sparse: no disk taken
       },
       "it is larger than 32 MiB"},
      {"a pipe", [](const fs::path& f) { ::mkfifo(f.c_str(), 0600); }, "it is not a regular file"},
      {"a link to a recording",
       [](const fs::path& f) {
         play::writeFile(f.parent_path() / "elsewhere.play",
                         "pelkaronde-recording 1\nat 0 key n\n");
         fs::create_symlink("elsewhere.play", f);
       },
       "it is a symbolic link"},
      {"a folder",
       [](const fs::path& f) {
         fs::create_directory(f);
         play::writeFile(f / "inside", "x");
       },
       "it is not a regular file"},
      {"a line cut short and nothing before it",
       [](const fs::path& f) { play::writeFile(f, "pelkaronde-recor"); }, "it holds no whole line"},
      {"a play script, not a recording",
       [](const fs::path& f) { play::writeFile(f, "at 0 key n\n"); },
       "it is not a recording of the game"},
  };
}

// A kept game that cannot be resumed, found by `pelkaronde --resume` (which
// takes it) or by a start (which looks at it), is never removed: it is set
// aside beside it as it was (the bytes, the link, the pipe or the folder
// itself), the message says why and where, and the next start finds
// nothing there. Two set aside in the same second take two names.
TEST(Resume, AGameThatCannotBeResumedIsSetAsideWithAMessage) {
  const fs::path dir = play::gameDirectory("resume_unresumable");
  const fs::path file = unfinishedGame(dir);
  for (const bool taking : {true, false}) {
    for (const Unresumable& c : unresumableGames()) {
      SCOPED_TRACE(std::string(c.name) + (taking ? ", taken" : ", found at start"));
      c.make(file);
      const std::string before = whatIs(file);
      const std::set<fs::path> asideBefore = setAside(dir);
      std::string told;
      // A pipe waited on would hold the test forever: the alarm ends it
      // (and fails it) after a minute instead.
      alarm(60);
      if (taking) {
        try {
          takeUnfinishedGame(dir);
          ADD_FAILURE() << "taken";
        } catch (const std::runtime_error& error) {
          told = error.what();
        }
      } else {
        told = checkUnfinishedGame(dir);
      }
      alarm(0);
      EXPECT_NE(told.find(std::string("cannot be resumed: ") + c.cause), std::string::npos) << told;
      EXPECT_EQ(told.find('\x1b'), std::string::npos) << "control bytes reach the terminal";
      EXPECT_EQ(whatIs(file), "nothing");
      EXPECT_EQ(whatIs(dir / "unfinished-resuming.play"), "nothing");
      std::vector<fs::path> added;
      for (const auto& path : setAside(dir)) {
        if (!asideBefore.contains(path)) added.push_back(path);
      }
      ASSERT_EQ(added.size(), 1u) << told;
      EXPECT_EQ(whatIs(added[0]), before);
      EXPECT_NE(told.find("; it is set aside as " + added[0].string()), std::string::npos) << told;
      // Nothing waits any more: the next start goes on without it.
      EXPECT_EQ(checkUnfinishedGame(dir), "");
      try {
        takeUnfinishedGame(dir);
        ADD_FAILURE() << "taken";
      } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), "no unfinished game to resume in " + dir.string());
      }
    }
  }
  // All that was set aside is still there.
  EXPECT_EQ(setAside(dir).size(), 2 * unresumableGames().size());
}

// The game in progress is written only into a regular file of its own: a
// pipe in its place is not waited on (the test could not end if it were,
// and is ended after a while instead), a link is not written through, a
// folder is not touched; each is told, and left as it was.
TEST(Resume, TheGameInProgressIsKeptOnlyInAFileOfItsOwn) {
  const struct {
    const char* name;
    std::function<void(const fs::path& file)> make;
    const char* told;
  } cases[] = {
      {"a pipe", [](const fs::path& f) { ::mkfifo(f.c_str(), 0600); }, "it is a pipe or a device"},
      {"a link", [](const fs::path& f) { fs::create_symlink("mine.txt", f); },
       "it is a symbolic link"},
      {"a folder", [](const fs::path& f) { fs::create_directory(f); }, "Is a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = play::gameDirectory("resume_writer");
    const fs::path file = unfinishedGame(dir);
    play::writeFile(dir / "mine.txt", "the player's own\n");
    c.make(file);
    const std::string before = whatIs(file);
    const std::string expected =
        "pelkaronde: the game in progress is not kept for resuming: "
        "cannot write " +
        file.string() + ": " + c.told + "\n";
    EXPECT_TRUE(inChild([&] {
      testing::internal::CaptureStderr();
      host::sim::simulate([&] {
        host::machine().gameDirectory = dir;
        GameRecording recording(std::nullopt, dir, {}, file);
        host::sleepUntil(2 * kSecond);
        recording.finish(host::now());
      });
      const std::string told = testing::internal::GetCapturedStderr();
      EXPECT_EQ(told, expected);
      return told == expected && !testing::Test::HasFailure();
    }));
    EXPECT_EQ(whatIs(file), before);
    EXPECT_EQ(play::readFile(dir / "mine.txt"), "the player's own\n");
  }
}

}  // namespace
}  // namespace play
