// A game played in the window on SDL's off-screen driver, the player's events
// pushed into SDL's queue at uneven moments of the window's wall clock,
// recorded as the program records every game, then replayed: in the
// simulation and in the window (its waits overrunning at random, as on a
// slow machine), the game comes to the very same end. The wall clock is the
// test's own and moves only while the window waits, so the game goes the
// same however fast or loaded the machine is.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <random>
#include <string>

#include "host/pc/files.hpp"
#include "host/sdl/window.hpp"
#include "host/sim/compact_recording.hpp"
#include "host/sim/script.hpp"
#include "host/sim/simulation.hpp"
#include "play/played_game_test.hpp"
#include "play/recording.hpp"
#include "screens/pelkar.hpp"
#include "services/program.hpp"
#include "tests/support/play_support.hpp"
#include "tests/support/virtual_wall.hpp"

namespace play {
namespace {

namespace fs = std::filesystem;
using host::kMillisecond;
using host::Nanos;

// The player looks at the screen at least this often of the wall clock.
constexpr Nanos kLookEvery = 20 * kMillisecond;

// The player: SDL events pushed from the window's thread between its waits,
// each not before its host instant and after an uneven wall-clock gap (on a
// slow machine, its waits overrun too). It
// starts a game, lays a row of straight pipes in front of the start piece
// (a won level), pauses with P, lets the next level run dry (a lost level),
// types its initials into the table, answers the play-again prompt and
// closes the window at the exit screen.
class Player {
 public:
  Player(play::VirtualWall& wall, unsigned seed, bool slow) : wall_(wall), random_(seed) {
    wall.longestWait = kLookEvery;
    wall.afterWait = [this] { afterWait(); };
    if (slow) wall.overrun = [this] { return uneven(0, kMostOverrunMs) * kMillisecond; };
  }

  void afterWait() {
    const Nanos t = host::now();
    if (!queue_.empty()) {
      if (t >= queue_.front().notBefore && wall_.now() >= nextPush_) {
        bool together = true;
        while (together && !queue_.empty()) {
          SDL_PushEvent(&queue_.front().event);
          together = queue_.front().withNext;
          queue_.pop_front();
        }
        nextPush_ = wall_.now() + uneven(0, 120) * kMillisecond;
      }
      return;
    }
    plan(t);
  }

  bool closedAsPlanned() const { return phase_ == 5; }

 private:
  struct Timed {
    Nanos notBefore;
    SDL_Event event;
    bool withNext = false;  // pushed together with the next one
  };

  int uneven(int from, int to) { return std::uniform_int_distribution<int>(from, to)(random_); }

  void push(Nanos at, const SDL_Event& event) { queue_.push_back({at, event}); }

  void key(Nanos at, SDL_Keycode sym, SDL_Scancode place, const char* text) {
    SDL_Event down{};
    down.type = SDL_KEYDOWN;
    down.key.keysym.sym = sym;
    down.key.keysym.scancode = place;
    push(at, down);
    SDL_Event typed{};
    typed.type = SDL_TEXTINPUT;
    std::snprintf(typed.text.text, sizeof typed.text.text, "%s", text);
    push(at, typed);
    SDL_Event up = down;
    up.type = SDL_KEYUP;
    // Down and up together: a key held for long would repeat, as on the PC.
    queue_.back().withNext = true;
    queue_[queue_.size() - 2].withNext = true;
    push(at, up);
  }

  void click(Nanos at, int col, int row) {
    const host::Point to = cellInSmallWindow(col, row);
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = to.x + uneven(-2, 2);
    motion.motion.y = to.y + uneven(-2, 2);
    push(at, motion);
    motion.motion.x = to.x;
    motion.motion.y = to.y;
    push(at, motion);
    SDL_Event button{};
    button.type = SDL_MOUSEBUTTONDOWN;
    button.button.button = SDL_BUTTON_LEFT;
    push(at + uneven(0, 80) * kMillisecond, button);
    button.type = SDL_MOUSEBUTTONUP;
    push(at + uneven(60, 200) * kMillisecond, button);
  }

  void plan(Nanos t) {
    const std::string state = host::reportState();
    switch (phase_) {
      case 0:  // before the question about instructions: typed ahead
        key(uneven(100, 900) * kMillisecond, SDLK_n, SDL_SCANCODE_N, "n");
        phase_ = 1;
        break;
      case 1:
        if (t >= 7000 * kMillisecond) {
          layRow(state);
          phase_ = 2;
        }
        break;
      case 2:
        if (pauseShows()) {
          key(t + uneven(300, 1500) * kMillisecond, SDLK_SPACE, SDL_SCANCODE_SPACE, " ");
          phase_ = 3;
        }
        break;
      case 3:
        if (play::number(state, "level") == 2) {
          level2_ = t;
          phase_ = 4;
        }
        break;
      case 4: {
        Nanos at = level2_ + 52 * host::kSecond;
        for (const char* c : {"w", "i", "n"}) {
          key(at, SDLK_a + (c[0] - 'a'), static_cast<SDL_Scancode>(SDL_SCANCODE_A + c[0] - 'a'), c);
          at += uneven(150, 300) * kMillisecond;
        }
        key(level2_ + 54 * host::kSecond, SDLK_x, SDL_SCANCODE_X, "x");
        key(level2_ + 56 * host::kSecond, SDLK_n, SDL_SCANCODE_N, "n");
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        push(level2_ + 59 * host::kSecond, quit);
        phase_ = 5;
        break;
      }
      default:
        break;
    }
    // A game that went otherwise than planned ends here.
    if (phase_ < 5 && t > 300 * host::kSecond) {
      SDL_Event quit{};
      quit.type = SDL_QUIT;
      push(t, quit);
      phase_ = 6;
    }
  }

  // Straight pieces in front of the start piece, four cells on; a piece
  // that does not carry the liquid straight on is laid and then replaced.
  void layRow(const std::string& state) {
    const long long col = play::number(state, "startCol"), row = play::number(state, "startRow");
    const long long dir = play::number(state, "startDir");
    const auto queue = play::numbers(state, "pieceQueue");
    const int dc = dir == 2 ? 1 : dir == 4 ? -1 : 0, dr = dir == 3 ? 1 : dir == 1 ? -1 : 0;
    const bool across = dir == 2 || dir == 4;
    Nanos at = 7500 * kMillisecond;
    std::size_t next = 1;
    for (int i = 1; i <= 4; ++i) {
      for (;;) {
        const long long kind = queue.at(next++);
        click(at, static_cast<int>(col + dc * i), static_cast<int>(row + dr * i));
        at += uneven(500, 900) * kMillisecond;
        if (kind == 3 || kind == (across ? 1 : 2)) break;
      }
    }
    // A pause with P; any key plays on once the pause shows (a key typed
    // before is flushed).
    key(at + 500 * kMillisecond, SDLK_p, SDL_SCANCODE_P, "p");
  }

  // The pause clears the playfield: the screen is all but empty.
  static bool pauseShows() {
    const auto& video = host::machine().video;
    return std::count(video.begin(), video.end(), 0) > host::kVideoBytes - 1000;
  }

  play::VirtualWall& wall_;
  std::mt19937 random_;
  std::deque<Timed> queue_;
  Nanos nextPush_ = 0;
  int phase_ = 0;
  Nanos level2_ = 0;
};

// Plays the game in the window as a player would, recorded as the program
// records it; the recording goes to dir/game.play, the end to dir/window.
bool playInWindow(const fs::path& dir, unsigned seed, bool slow) {
  useOffscreenDriver();
  play::VirtualWall wall;
  Player player(wall, seed, slow);
  host::sdl::Window window(smallWindow(), &wall);
  host::attachFrontEnd(&window);
  auto& m = host::machine();
  m.gameDirectory = dir;
  m.timeOfDayOffset = 12 * 3600 * host::kSecond + 40 * host::kSecond;
  GameRecording recording(dir / "game.play", dir);
  const int status = host::runProgram(entry);
  writeEnd(dir / "window", endHere());
  recording.finish(window.now());
  host::attachFrontEnd(nullptr);
  // Slowed down, the player may miss its plan; the window is closed anyway.
  return status == 0 && (slow || player.closedAsPlanned());
}

TEST(Recording, AWindowGameReplaysToTheSameEndInTheSimulationAndInTheWindow) {
  const fs::path dir = gameWithTable("recording_window");
  ASSERT_TRUE(inChild([&] { return playInWindow(dir, 1, false); }));
  const End window = readEnd(dir / "window");
  const std::string recording = play::readFile(dir / "game.play");

  // The game went as planned: a won level, a lost one, the initials in the table.
  EXPECT_EQ(play::number(window.state, "level"), 0) << "the game did not end";
  EXPECT_EQ(window.table.substr(0, 4), "WIN,") << window.table;
  EXPECT_NE(window.table.find(",2\r\n"), std::string::npos) << "level 1 was not won";
  EXPECT_NE(recording.find("at "), std::string::npos);
  EXPECT_NE(recording.find(" press\n"), std::string::npos);
  EXPECT_NE(recording.find(" key p\n"), std::string::npos);
  // It names what made it and carries the checks of both levels: the
  // replays below go with them to the end (the runner's status says so).
  EXPECT_NE(recording.find("\nmade-by "), std::string::npos) << recording;
  EXPECT_NE(recording.find(" level 1 end "), std::string::npos) << recording;
  EXPECT_NE(recording.find(" level 2 start "), std::string::npos) << recording;

  // The simulation replays it to the same end, twice.
  const std::string output = replayInSimulation(dir, recording, "replay1");
  expectSameEnd(readEnd(dir / "replay1"), window, "the first replay");
  replayInSimulation(dir, recording, "replay2");
  expectSameEnd(readEnd(dir / "replay2"), window, "the second replay");
  // It reports the game's result, though the play-again prompt cleared it.
  const std::string result = window.table.substr(4, window.table.find(",2\r\n") - 4);
  EXPECT_NE(output.find("final score: " + result + " level 2\nended: quit at "), std::string::npos)
      << output;
  EXPECT_NE(recording.find("# final score " + result + ", level 2\n"), std::string::npos);
  // A replay leaves the player's table as it was.
  EXPECT_EQ(play::readFile(dir / "PELKAR.HSC"), window.table);

  // The window replays it on a slow machine to the same end.
  ASSERT_TRUE(inChild([&] { return replayInWindow(dir, dir / "game.play", "slow_window"); }));
  expectSameEnd(readEnd(dir / "slow_window"), window, "the replay in the window");
  // And so does its compact form, read as the window reads a recording.
  play::writeFile(dir / "game.pkr", host::sim::compactRecording(recording));
  ASSERT_TRUE(inChild([&] { return replayInWindow(dir, dir / "game.pkr", "compact_window"); }));
  expectSameEnd(readEnd(dir / "compact_window"), window, "the compact form in the window");

  // The player's folder keeps the recording of the game that entered the
  // table, named by its row; it replays to the same table.
  std::vector<fs::path> kept;
  for (const auto& entry : fs::directory_iterator(dir / "replays")) kept.push_back(entry.path());
  ASSERT_EQ(kept.size(), 1u);
  const std::string row = window.table.substr(0, window.table.find("\r\n"));
  const std::string score = row.substr(4, row.rfind(',') - 4);
  EXPECT_EQ(kept[0].filename().string().rfind("WIN-" + score + "-L2-", 0), 0u) << kept[0];
  // It ends a few seconds after the table was written: the table is saved there.
  std::string keptScript = play::readFile(kept[0]);
  const auto endLine = keptScript.rfind("\nend ");
  ASSERT_NE(endLine, std::string::npos);
  const std::string endAt =
      keptScript.substr(endLine + 5, keptScript.find('\n', endLine + 1) - endLine - 5);
  keptScript.insert(endLine + 1, "at " + endAt + " save PELKAR.HSC kept.hsc\n");
  play::writeFile(dir / "kept.play", keptScript);
  const std::string command = "cd '" + dir.string() + "' && '" +
                              std::string(PELKARONDE_BINARY_DIR) +
                              "/pelkaronde-script' --output . kept.play > kept.out 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << play::readFile(dir / "kept.out");
  EXPECT_EQ(play::readFile(dir / "kept.hsc"), window.table);
  const std::string keptOutput = play::readFile(dir / "kept.out");
  EXPECT_NE(keptOutput.find("final score: " + score + " level 2\nended: end at "),
            std::string::npos)
      << keptOutput;
}

TEST(Recording, AGameOnASlowMachineReplaysToTheSameEnd) {
  const fs::path dir = gameWithTable("recording_slow_window");
  ASSERT_TRUE(inChild([&] { return playInWindow(dir, 2, true); }));
  const End window = readEnd(dir / "window");
  // However the game went, its recording replays to the same end.
  replayInSimulation(dir, play::readFile(dir / "game.play"), "replay");
  expectSameEnd(readEnd(dir / "replay"), window, "the replay");
}

}  // namespace
}  // namespace play
