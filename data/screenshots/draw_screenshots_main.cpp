// draw-screenshots GAME DIR: plays the game in the simulation from the data
// files in GAME and writes the pictures a software centre shows of it into
// DIR, enlarged to the 4:3 shape of a monitor of its time as the window's
// screenshots are: startup.png, the start-up picture, and play.png, a level
// with pipes laid and the liquid on its way.
#include <filesystem>
#include <iostream>
#include <string>

#include "host/kit/png.hpp"
#include "host/pc/machine.hpp"
#include "host/pc/render.hpp"
#include "host/sdl/layout.hpp"
#include "host/sim/scratch.hpp"
#include "host/sim/simulation.hpp"
#include "screens/pelkar.hpp"
#include "services/program.hpp"

namespace {

struct Shot {
  const char* file;
  std::string script;  // played up to its end, where the picture is taken
};

// A level in play: no instructions, then a pipe laid every 600 ms in the
// cells of rows 2 to 4, columns 1 to 5, round the start piece; taken as
// the liquid has just left it.
std::string levelInPlay() {
  std::string script = "start 12:00:40.00\nat 6500 key n\n";
  int at = 10000;
  for (int row = 2; row <= 4; ++row) {
    for (int column = 1; column <= 5; ++column) {
      // The cell's centre in the mouse driver's units (640 x 200).
      const int x = (16 + 24 * column + 12) * 2, y = 15 + 20 * row;
      script += "at " + std::to_string(at) + " mouse " + std::to_string(x) + " " +
                std::to_string(y) + "\nat +100 click\n";
      at += 600;
    }
  }
  return script + "end 27000\n";
}

const Shot kShots[] = {
    {"startup.png", "start 12:00:40.00\nend 1000\n"},
    {"play.png", levelInPlay()},
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: draw-screenshots GAME DIR\n";
    return 2;
  }
  const std::filesystem::path game = argv[1], out = argv[2];
  std::error_code error;
  std::filesystem::create_directories(out, error);
  for (const Shot& shot : kShots) {
    // A scratch copy of the game's files: nothing is written beside them.
    const host::sim::ScratchDirectory copy({game}, {});
    host::sim::Script script = host::sim::parseScript(shot.script, copy.path());
    script.directory = copy.path();
    script.directoryNamed = true;
    const auto outcome = host::sim::run(script, &screens::startPELKAR);
    if (outcome.exitCode != 0 || outcome.reason != "end") {
      std::cerr << "draw-screenshots: " << shot.file
                << ": the game did not play as planned: " << outcome.reason << " " << outcome.error
                << "\n";
      return 1;
    }
    const host::Picture picture = host::renderDisplay(host::machine(), true);
    const auto factors =
        host::sdl::screenshotFactors(picture.width, picture.height, host::sdl::Aspect::monitor);
    std::string why;
    if (!host::writePng(out / shot.file, host::sdl::enlarge(picture, factors), &why)) {
      std::cerr << "draw-screenshots: " << why << "\n";
      return 1;
    }
  }
  return 0;
}
