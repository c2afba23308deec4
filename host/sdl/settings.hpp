// The player's settings of the window: kept in a plain text file of
// `key = value` lines (# starts a comment), read at start-up and written
// again whenever a setting changes. A line that cannot be understood is
// reported once and its setting keeps its default: the game always starts.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/kit/controller_buttons.hpp"
#include "host/kit/game_folders.hpp"
#include "host/kit/setting_lines.hpp"
#include "host/kit/settings_file.hpp"
#include "host/kit/volume.hpp"

namespace host::sdl {

// The settings file's name.
constexpr const char* kFileName = kSettingsFileName;
// The most of a settings file that is read (the file the game writes is
// under 1 KiB), its longest line and the most warnings about it: those of
// every `key = value` reader (host/setting_lines.hpp).
constexpr std::size_t kLargestFile = kMostSettingText;
constexpr std::size_t kLongestLine = kLongestSettingLine;
constexpr std::size_t kMostWarnings = kMostSettingWarnings;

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
  static constexpr int kDefaultVolume = host::kDefaultVolume;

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
  // What each game controller button does, as `controller-b = n` lines.
  ButtonUses controller = defaultButtonUses();
  // The game's page on the web, whose address a recording's link begins
  // with (pelkaronde-script --link); none: the link is the part after it.
  std::string page;

  bool operator==(const Settings&) const = default;
};

// The settings in `text`; every line that cannot be understood (or is
// longer than kLongestLine) is told by a warning naming `file`, its line,
// its value and the default kept: the first kMostWarnings, then one line
// counting the rest. Text from the file is shown with control bytes and
// bytes that are not UTF-8 escaped, and cut short.
Settings parseSettings(std::string_view text, const std::string& file,
                       std::vector<std::string>& warnings);

// Sets one setting from a value written as the file writes it (for the
// command line): an empty string when taken, else what the value should be
// ("a whole number from 0 to 100"). An unknown key is a fault of the caller.
std::string applySetting(Settings& settings, std::string_view key, std::string_view value);

// Settings given for one run (the command line's options), over those of
// the file: each checked as it is given, as the file's lines are.
class RunSettings {
 public:
  // Takes `key = value` for this run: an empty string when taken, else what
  // the value should be, as applySetting says.
  std::string give(std::string_view key, std::string_view value);
  // The settings of the file with those given over them.
  Settings over(Settings saved) const;

 private:
  std::vector<std::pair<std::string, std::string>> given_;
};

// What the player changed while playing, to be remembered in the settings file.
enum Changed : unsigned {
  kChangedGeometry = 1,    // size and position of the window
  kChangedFullscreen = 2,  // full screen or not
  kChangedSound = 4,       // volume and mute
};

// The settings to keep: `saved` with what the player changed (`what`) taken
// from `now`; what was given for the run only stays as the file had it.
Settings withChanges(Settings saved, const Settings& now, unsigned what);

// The text of a settings file holding every setting, with a short comment.
std::string formatSettings(const Settings& settings);

// Reads the file, as the game's files are read: only a regular file, opened
// without blocking, and no more than kLargestFile of it (one warning when
// there is more). A missing file gives the defaults, silently; one that
// cannot be read or is not a regular file gives them with one warning, and
// sets `isFolder` for a folder in its place. Else warnings as by
// parseSettings.
Settings loadSettings(const std::filesystem::path& path, std::vector<std::string>& warnings,
                      bool* isFolder = nullptr);

// Writes the settings beside the file and renames them over it, so the file
// is always whole; makes its folder when needed. False with a reason when
// it cannot be written.
bool saveSettings(const std::filesystem::path& path, const Settings& settings, std::string* error);

// The settings of a run: read at start-up, kept whenever one changes. What
// keeps them from being kept is told once: no file (neither HOME nor
// XDG_CONFIG_HOME), a folder in the file's place or a folder that cannot be
// written at start-up, else the first write that fails.
class SettingsKeeper {
 public:
  // Reads the file at `path`; each warning goes to `warn` as one line.
  SettingsKeeper(std::optional<std::filesystem::path> path,
                 std::function<void(const std::string&)> warn);
  const Settings& saved() const { return saved_; }
  // Keeps `settings` for the next run.
  void keep(const Settings& settings);

 private:
  std::optional<std::filesystem::path> path_;
  std::function<void(const std::string&)> warn_;
  Settings saved_;
  bool told_ = false;
};

// The words of the settings file, for command-line options too.
std::optional<Scaling> scalingNamed(std::string_view word);
std::optional<Aspect> aspectNamed(std::string_view word);
const char* scalingName(Scaling scaling);
const char* aspectName(Aspect aspect);

}  // namespace host::sdl
