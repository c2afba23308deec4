// What the tests of games played in the window share (named as a test file,
// as test helpers are): the window they play in, the game folder they start
// from, where a game ends (what the `text`, `video`, `tones`, `save` and
// `state` actions write at that instant), and its replays in the window and
// in the simulation.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "host/kit/pointer_map.hpp"
#include "host/sdl/settings.hpp"

namespace play {

// A window of the smallest size: the least drawing.
host::sdl::Settings smallWindow();

// The middle of the grid's cell (col, row), from 1, in that window.
host::Point cellInSmallWindow(int col, int row);

// A slow machine's wait: it ends up to this much later than asked.
constexpr int kMostOverrunMs = 100;

// Five low results: a won level's score enters the table.
extern const std::string kStartTable;

struct End {
  std::string text, video, tones, table, state;
};
End endHere();
void writeEnd(const std::filesystem::path& folder, const End& end);
End readEnd(const std::filesystem::path& folder);
void expectSameEnd(const End& a, const End& b, const std::string& what);

// Runs body in a child process of its own, as each run of the program is:
// the game's state starts afresh, as it does in the runner.
bool inChild(const std::function<bool()>& body);

// A game directory with the delivered data and the starting table.
std::filesystem::path gameWithTable(const std::string& name);

// The program as the programs run it.
void entry();

void useOffscreenDriver();

// Replays a recording in the window, as `pelkaronde --replay` does, its
// waits overrunning at random as on a slow machine; the end goes to
// dir/<name>.
bool replayInWindow(const std::filesystem::path& dir, const std::filesystem::path& recording,
                    const std::string& name);

// Replays a recording with `pelkaronde-script`, the outputs of the end
// written at the instant of its closing; returns the runner's output.
// The recording goes into compact form too: it comes back byte for byte,
// and replays, as dir/<name>-compact.pkr, the very same run.
std::string replayInSimulation(const std::filesystem::path& dir, const std::string& recording,
                               const std::string& name);

// A recording's compact form reads back as its very text, in less than half
// its bytes.
void expectCompactRoundTrip(const std::string& recording, const std::string& what);

// The script dir/<name>.play that replayInSimulation ran, made compact and
// run likewise: the same runner's output, the same end.
void replayCompactInSimulation(const std::filesystem::path& dir, const std::string& name,
                               const std::string& output);

}  // namespace play
