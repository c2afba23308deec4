// pelkaronde: the game in a window.
#include <unistd.h>

#include <filesystem>
#include <iostream>

#include "game/pelkar.hpp"
#include "host/fatal.hpp"
#include "host/sdl/audio.hpp"
#include "host/sdl/window.hpp"
#include "host/speaker.hpp"

namespace {

// The game keeps its files beside the program, where the build puts them.
std::filesystem::path gameDirectory(const char* argv0) {
  std::error_code error;
  auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) self = std::filesystem::absolute(argv0, error);
  return self.parent_path();
}

}  // namespace

int main(int /*argc*/, char** argv) {
  try {
    host::sdl::Window window;
    host::attachFrontEnd(&window);
    host::speaker::setRecording(false);  // no play script asks for the tones here
    host::sdl::Audio audio([&window] { return window.now(); });
    auto& m = host::machine();
    m.gameDirectory = gameDirectory(argv[0]);
    m.timeOfDayOffset = host::sdl::Window::localTimeOfDay() - window.now();
    int status = 1;
    try {
      status = host::runProgram(game::PELKAR);
    } catch (const host::RuntimeError& error) {
      std::cerr << error.report() << "\n";
      host::showRuntimeError(error);
      // Wait for one key, pressed after the report appeared.
      host::runProgram([&m] {
        m.keyboard.keys.clear();
        host::waitForKey();
      });
    }
    host::attachFrontEnd(nullptr);
    return status;
  } catch (const std::exception& error) {
    std::cerr << "pelkaronde: " << error.what() << "\n";
    return 1;
  }
}
