// The player's settings of the window: kept in a plain text file of
// `key = value` lines (# starts a comment), read at start-up and written
// again whenever a setting changes. A line that cannot be understood is
// reported once and its setting keeps its default: the game always starts.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host::sdl {

// How the picture fills the window.
enum class Scaling {
  sharp,    // as large as fits, every pixel the same size, seams softened
  integer,  // whole multiples of the native size only
  smooth,   // as large as fits, linear filtering
};

// The shape of the picture.
enum class Aspect {
  monitor,  // 4:3, as a monitor of its time showed it
  square,   // 1:1 pixels
};

struct Settings {
  static constexpr int kMinWidth = 320;
  static constexpr int kMinHeight = 240;
  static constexpr int kMaxSide = 16384;
  static constexpr int kDefaultVolume = 60;

  int width = 960;
  int height = 720;
  std::optional<int> x;  // the window's position; none: centred
  std::optional<int> y;
  bool fullscreen = false;
  Scaling scaling = Scaling::sharp;
  Aspect aspect = Aspect::monitor;
  int volume = kDefaultVolume;  // 0-100
  bool mute = false;
  bool pauseWhenAway = true;

  bool operator==(const Settings&) const = default;
};

// The settings in `text`; every line that cannot be understood adds one
// warning naming `file`, its line, its value and the default kept.
Settings parseSettings(std::string_view text, const std::string& file,
                       std::vector<std::string>& warnings);

// Sets one setting from a value written as the file writes it (for the
// command line): an empty string when taken, else what the value should be
// ("a whole number from 0 to 100"). An unknown key is a fault of the caller.
std::string applySetting(Settings& settings, std::string_view key, std::string_view value);

// The text of a settings file holding every setting, with a short comment.
std::string formatSettings(const Settings& settings);

// Where the settings file lives: $XDG_CONFIG_HOME/pelkaronde/pelkaronde.conf,
// or ~/.config/pelkaronde/pelkaronde.conf; none without either variable.
std::optional<std::filesystem::path> settingsPath();

// Reads the file; a missing file gives the defaults, silently. Warnings are
// added as by parseSettings, and one when the file exists but cannot be read.
Settings loadSettings(const std::filesystem::path& path, std::vector<std::string>& warnings);

// Writes the settings beside the file and renames them over it, so the file
// is always whole; makes its folder when needed. False with a reason when
// it cannot be written.
bool saveSettings(const std::filesystem::path& path, const Settings& settings, std::string* error);

// The words of the settings file, for command-line options too.
std::optional<Scaling> scalingNamed(std::string_view word);
std::optional<Aspect> aspectNamed(std::string_view word);
const char* scalingName(Scaling scaling);
const char* aspectName(Aspect aspect);

}  // namespace host::sdl
