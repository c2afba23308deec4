// pelkaronde: the game in a window.
#include <unistd.h>

#include <filesystem>
#include <iostream>

#include "game/pelkar.hpp"
#include "host/fatal.hpp"
#include "host/sdl/audio.hpp"
#include "host/sdl/settings.hpp"
#include "host/sdl/window.hpp"
#include "host/speaker.hpp"
#include "services/program.hpp"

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
    using host::sdl::Settings;
    const auto settingsFile = host::sdl::settingsPath();
    std::vector<std::string> warnings;
    Settings saved = settingsFile ? host::sdl::loadSettings(*settingsFile, warnings) : Settings{};
    for (const auto& warning : warnings) std::cerr << "pelkaronde: " << warning << "\n";
    const Settings settings = saved;

    host::sdl::Window window(settings);
    // What the player changes is kept for the next time.
    window.onChange([&saved, &settingsFile](const Settings& now, unsigned what) {
      if (what & host::sdl::kChangedGeometry) {
        saved.width = now.width;
        saved.height = now.height;
        saved.x = now.x;
        saved.y = now.y;
      }
      if (what & host::sdl::kChangedFullscreen) saved.fullscreen = now.fullscreen;
      if (what & host::sdl::kChangedSound) {
        saved.volume = now.volume;
        saved.mute = now.mute;
      }
      std::string error;
      if (settingsFile && !host::sdl::saveSettings(*settingsFile, saved, &error)) {
        std::cerr << "pelkaronde: settings not kept: " << error << "\n";
      }
    });
    host::attachFrontEnd(&window);
    host::speaker::setRecording(false);  // no play script asks for the tones here
    host::sdl::Audio audio([&window] { return window.now(); }, settings.volume, settings.mute);
    window.setAudio(&audio);
    auto& m = host::machine();
    m.gameDirectory = gameDirectory(argv[0]);
    m.timeOfDayOffset = host::sdl::Window::localTimeOfDay() - window.now();
    int status = 1;
    try {
      status = host::runProgram([] {
        services::resetProgramState();
        game::PELKAR();
      });
    } catch (const host::RuntimeError& error) {
      std::cerr << error.report() << "\n";
      host::showRuntimeError(error);
      // Wait for one key, pressed after the report appeared.
      host::runProgram([&m] {
        m.keyboard.keys.clear();
        host::waitForKey();
      });
    }
    window.setAudio(nullptr);
    host::attachFrontEnd(nullptr);
    return status;
  } catch (const std::exception& error) {
    std::cerr << "pelkaronde: " << error.what() << "\n";
    return 1;
  }
}
