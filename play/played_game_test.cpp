/*
 * Helpers that the play tests share for setting up a game folder, replaying a recording and
 * comparing how two runs ended. A run's end is captured by endHere from the machine and speaker,
 * written to or read from a folder under the names in kEndFiles, and compared field by field by
 * expectSameEnd. replayInWindow plays a recording in an offscreen window whose waits overrun at
 * random. replayInSimulation instead adds lines before the recording's quit that dump the end into
 * a folder, runs the pelkaronde-script runner on it, and then replays the compact form of the same
 * recording, expecting the same output and the same end.
 */
#include "play/played_game_test.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>

#include "host/pc/files.hpp"
#include "host/pc/memory_image.hpp"
#include "host/pc/speaker.hpp"
#include "host/sdl/window.hpp"
#include "host/sim/compact_recording.hpp"
#include "host/sim/scratch.hpp"
#include "host/sim/script.hpp"
#include "host/sim/simulation.hpp"
#include "screens/pelkar.hpp"
#include "services/program.hpp"
#include "tests/support/play_support.hpp"
#include "tests/support/replay_input.hpp"
#include "tests/support/virtual_wall.hpp"

namespace play {

namespace fs = std::filesystem;
using host::kMillisecond;

host::sdl::Settings smallWindow() {
  host::sdl::Settings settings;
  settings.width = host::sdl::Settings::kMinWidth;
  settings.height = host::sdl::Settings::kMinHeight;
  return settings;
}

// Maps a grid cell to a window point through layout units: column 1, row 1 gives units (2*15+20,
// 5+10) = (50, 15); column 3, row 2 gives (2*(15+50)+20, 5+21+10) = (150, 36).
host::Point cellInSmallWindow(int col, int row) {
  const host::Point units{2 * (15 + 25 * (col - 1)) + 20, 5 + 21 * (row - 1) + 10};
  const int w = smallWindow().width, h = smallWindow().height;
  const host::PointerGeometry g{{0, 0, w, h}, w, h, w, h};
  return host::windowPoint(g, units);
}

// Five rows of initials, score and level, each ended by CR LF; gameWithTable writes it as
// PELKAR.HSC.
const std::string kStartTable = "AAA,120,1\r\nBBB,110,1\r\nCCC,105,1\r\nDDD,101,1\r\nEEE,100,1\r\n";

namespace {

// The order must match the parts arrays in writeEnd and readEnd (text, video, tones, table,
// state), and these names must match the files that replayInSimulation's added lines write.
const char* const kEndFiles[] = {"end.txt", "end.vid", "end.tones", "end.hsc", "end.json"};

}  // namespace

End endHere() {
  const auto& m = host::machine();
  End end;
  // Two bytes are copied for each text cell, so the whole screen of kTextColumns by kTextRows
  // cells is taken.
  end.text.assign(m.text.begin(), m.text.begin() + host::kTextColumns * host::kTextRows * 2);
  end.video = host::videoImageFile(m);
  end.tones = host::speaker::tonesReport();
  // With no such game file the table stays empty, and it still compares equal to another empty
  // one.
  if (const auto path = host::gameFilePath("PELKAR.HSC")) end.table = play::readFile(*path);
  end.state = host::reportState() + "\n";
  return end;
}

void writeEnd(const fs::path& folder, const End& end) {
  fs::create_directories(folder);
  const std::string* parts[] = {&end.text, &end.video, &end.tones, &end.table, &end.state};
  for (int i = 0; i < 5; ++i) play::writeFile(folder / kEndFiles[i], *parts[i]);
}

End readEnd(const fs::path& folder) {
  End end;
  std::string* parts[] = {&end.text, &end.video, &end.tones, &end.table, &end.state};
  for (int i = 0; i < 5; ++i) *parts[i] = play::readFile(folder / kEndFiles[i]);
  return end;
}

void expectSameEnd(const End& a, const End& b, const std::string& what) {
  EXPECT_EQ(a.table, b.table) << what;
  // A bool check, so a difference is reported as one line instead of printing both memories.
  EXPECT_TRUE(a.text == b.text) << what << ": text memory differs";
  EXPECT_TRUE(a.video == b.video) << what << ": graphics memory differs";
  EXPECT_EQ(a.tones, b.tones) << what;
  EXPECT_EQ(a.state, b.state) << what;
}

bool inChild(const std::function<bool()>& body) {
  const pid_t child = fork();
  if (child == 0) {
    // SIGALRM ends a hung child, and then WIFEXITED is false, so the parent gets false rather than
    // waiting forever.
    alarm(120);  // never a test that hangs
    _exit(body() ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  // Only the body's return value reaches the parent; gtest failures raised inside the child are
  // not seen here.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

fs::path gameWithTable(const std::string& name) {
  const fs::path dir = play::gameDirectory(name);
  play::writeFile(dir / "PELKAR.HSC", kStartTable);
  return dir;
}

void entry() {
  screens::startPELKAR();
}

void useOffscreenDriver() {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
}

bool replayInWindow(const fs::path& dir, const fs::path& recording, const std::string& name) {
  useOffscreenDriver();
  auto script = host::sim::loadScript(recording);
  play::ReplayInput replay(script);
  // A fixed seed gives every run the same overruns, from 0 to kMostOverrunMs milliseconds.
  std::mt19937 random(7);
  // A slow machine: waits overrun at random.
  play::VirtualWall wall;
  wall.overrun = [&random] {
    return std::uniform_int_distribution<int>(0, kMostOverrunMs)(random) * kMillisecond;
  };
  host::sdl::Window window(smallWindow(), &wall, &replay);
  host::attachFrontEnd(&window);
  auto& m = host::machine();
  const host::sim::ScratchDirectory scratch({dir}, script.files);
  m.gameDirectory = scratch.path();
  m.timeOfDayOffset = host::sim::startOffset(script.start);
  // The game runs in the scratch folder, so dir itself is not written by the game; its end is
  // written to dir/name afterwards.
  const int status = host::runProgram(entry);
  writeEnd(dir / name, endHere());
  host::attachFrontEnd(nullptr);
  // Success needs both exit status 0 and every recorded input consumed.
  return status == 0 && replay.ended();
}

std::string replayInSimulation(const fs::path& dir, const std::string& recording,
                               const std::string& name) {
  const auto quit = recording.rfind(" quit\n");
  EXPECT_NE(quit, std::string::npos) << "the recording does not end with the window's closing";
  const auto lineStart = recording.rfind('\n', quit) + 1;
  // The quit line's time prefix is reused: for a line "at 79000 quit", each dump line starts "at
  // 79000" and sits just before the quit.
  const std::string at = recording.substr(lineStart, quit - lineStart);
  std::string script = recording.substr(0, lineStart);
  fs::create_directories(dir / name);
  script += at + " text " + name + "/end.txt\n" + at + " video " + name + "/end.vid\n" + at +
            " tones " + name + "/end.tones\n" + at + " save PELKAR.HSC " + name + "/end.hsc\n" +
            at + " state " + name + "/end.json\n" + at + " shot " + name + "/end.png\n" +
            recording.substr(lineStart);
  play::writeFile(dir / (name + ".play"), script);
  const std::string command =
      "cd '" + dir.string() + "' && '" + std::string(PELKARONDE_BINARY_DIR) +
      "/pelkaronde-script' --output . " + name + ".play > " + name + ".out 2>&1";
  // std::system gives 0 only when the runner exits with status 0.
  EXPECT_EQ(std::system(command.c_str()), 0) << play::readFile(dir / (name + ".out"));
  const std::string output = play::readFile(dir / (name + ".out"));
  // The recording in compact form: the very text, and a replay of it the
  // very same run.
  expectCompactRoundTrip(recording, name);
  replayCompactInSimulation(dir, name, output);
  return output;
}

void expectCompactRoundTrip(const std::string& recording, const std::string& what) {
  std::string compact;
  try {
    compact = host::sim::compactRecording(recording);
  } catch (const std::exception& error) {
    ADD_FAILURE() << what << ": " << error.what();
    return;
  }
  EXPECT_TRUE(host::sim::isCompactRecording(compact)) << what;
  EXPECT_TRUE(host::sim::compactRecordingText(compact) == recording)
      << what << ": its compact form reads back otherwise";
  // The compact form must be less than half the size of the text.
  EXPECT_LT(compact.size() * 2, recording.size()) << what;
}

void replayCompactInSimulation(const fs::path& dir, const std::string& name,
                               const std::string& output) {
  const std::string compact = name + "-compact";
  const std::string command =
      "cd '" + dir.string() + "' && '" + std::string(PELKARONDE_BINARY_DIR) +
      "/pelkaronde-script' --compact " + name + ".play > " + compact + ".pkr && '" +
      std::string(PELKARONDE_BINARY_DIR) + "/pelkaronde-script' --output " + compact + " " +
      compact + ".pkr > " + compact + ".out 2>&1";
  // The replayed script writes to name/end.*, and with --output pointing at the compact folder
  // those files land in compact/name.
  fs::create_directories(dir / compact / name);
  EXPECT_EQ(std::system(command.c_str()), 0) << play::readFile(dir / (compact + ".out"));
  // The same lines but where the outputs went; the same outputs.
  auto beforeOutputs = [](const std::string& text) {
    // The two runs differ only in their output folder, so only the text before "outputs in:" is
    // compared.
    return text.substr(0, text.find("outputs in:"));
  };
  EXPECT_EQ(beforeOutputs(play::readFile(dir / (compact + ".out"))), beforeOutputs(output));
  expectSameEnd(readEnd(dir / compact / name), readEnd(dir / name), name + " in compact form");
  const std::string picture = play::readFile(dir / name / "end.png");
  EXPECT_FALSE(picture.empty()) << name;
  EXPECT_TRUE(play::readFile(dir / compact / name / "end.png") == picture)
      << name << " in compact form: another picture";
}

}  // namespace play
