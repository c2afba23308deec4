// Where the player's settings are kept, and how the file is read: the
// window keeps them (host/sdl/settings.hpp) and other programs read a line
// or two of them (the game's page, for a recording's link).
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/kit/game_folders.hpp"

namespace host {

// The settings file's name.
inline constexpr const char* kSettingsFileName = "pelkaronde.conf";

// Where the settings of a program with these folders are kept: its build
// folder's, $XDG_CONFIG_HOME/pelkaronde/pelkaronde.conf, or
// ~/.config/pelkaronde/pelkaronde.conf; none without either variable.
std::optional<std::filesystem::path> settingsPath(const GameFolders& folders);

// The text of the settings file at `path`, of at most one byte more than
// kMostSettingText (host/kit/setting_lines.hpp reads no more): "" when there
// is none. Only a regular file is read, without waiting; anything else is
// told in `warnings` (`isFolder` set for a folder).
std::string readSettingsFile(const std::filesystem::path& path, std::vector<std::string>& warnings,
                             bool* isFolder = nullptr);

// Why `address` cannot be the game's page's address, which a recording's
// link begins with (a blank or a control byte, told with its position from
// 1), or "".
std::string pageAddressProblem(std::string_view address);

// The longest address of a hall of fame taken, in bytes.
inline constexpr std::size_t kMostHallAddressBytes = 2048;

// Why `address` cannot be the address of a hall of fame (pelkaronde-hall)
// that the game's page sends games to, or "": an http:// or https://
// address of a host, with a path at most, which its API's paths follow.
// No blanks or control bytes, no name or password before the host (a page
// would hand them to whoever serves it), no query or fragment (the API's
// paths could not follow), no more than kMostHallAddressBytes.
std::string hallAddressProblem(std::string_view address);

}  // namespace host
