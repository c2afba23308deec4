// Screenshots of the window: PNG files named by the date and time they were
// taken, in the player's pictures folder, never written over another file.
#pragma once

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>

#include "host/pc/render.hpp"

namespace host::sdl {

// The pictures folder's pelkaronde: $XDG_PICTURES_DIR, else the desktop's
// own record of it (XDG_PICTURES_DIR in $XDG_CONFIG_HOME/user-dirs.dirs, as
// xdg-user-dirs keeps it), when that folder exists; else the player's folder.
std::filesystem::path screenshotFolder(const std::filesystem::path& playerFolder);

// Writes the picture into the folder (made when needed) as
// pelkaronde-YYYY-MM-DD-HHMMSS.png by the local time `when`, with -2, -3 ...
// added when that name is taken. Returns the file's path, or none with a
// reason in *error.
std::optional<std::filesystem::path> saveScreenshot(const Picture& picture,
                                                    const std::filesystem::path& folder,
                                                    std::time_t when, std::string* error);

}  // namespace host::sdl
