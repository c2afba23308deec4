// The window's command line: its options, with the keys of the window
// for --help, read into what this run is asked to do.
#pragma once

#include <filesystem>
#include <optional>

#include "host/sdl/settings.hpp"
#include "programs/game_files.hpp"

namespace programs {

// What the command line asks of one run of the window.
struct WindowChoices {
  FileChoices files;
  // Settings given on the command line, as the settings file would hold
  // them: they override the file for this run only.
  host::sdl::RunSettings given;
  std::optional<std::filesystem::path> record, replay;
  bool resume = false;
};

// Reads the command line into `choices`; the exit status when the program
// ends at once (--help, --version, a wrong option or a recording that
// cannot be written).
std::optional<int> readWindowOptions(int argc, char** argv, WindowChoices& choices);

}  // namespace programs
