// Screenshots of the window: PNG files named by the date and time they were
// taken, in the player's pictures folder, never written over another file.
#pragma once

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>

#include "host/render.hpp"

namespace host::sdl {

// $XDG_PICTURES_DIR/pelkaronde, or else the player's data folder
// ($XDG_DATA_HOME/pelkaronde, ~/.local/share/pelkaronde); none without either.
std::optional<std::filesystem::path> screenshotFolder();

// Writes the picture into the folder (made when needed) as
// pelkaronde-YYYY-MM-DD-HHMMSS.png by the local time `when`, with -2, -3 ...
// added when that name is taken. Returns the file's path, or none with a
// reason in *error.
std::optional<std::filesystem::path> saveScreenshot(const Picture& picture,
                                                    const std::filesystem::path& folder,
                                                    std::time_t when, std::string* error);

}  // namespace host::sdl
