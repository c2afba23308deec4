// Play scripts: what the simulation feeds the program, and when.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/host.hpp"

namespace host::sim {

enum class ActionKind {
  Key,
  Mouse,
  Click,
  Press,
  Release,
  Shot,
  Video,
  Text,
  Tones,
  State,
  Save,
  Quit
};

struct Action {
  Nanos at = 0;
  ActionKind kind = ActionKind::Quit;
  Key key;                     // Key
  int x = 0, y = 0;            // Mouse
  int button = 0;              // Click, Press, Release: 0 left, 1 right, 2 middle
  std::filesystem::path file;  // Shot, Video, Text, Tones, State, Save: inside the output folder
  std::string name;            // Save: the game's file
  int line = 0;                // script line, for messages
};

// A file of the player's as the program found it when the recorded game
// began: its bytes, or none when there was no such file.
struct StartFile {
  std::string name;
  std::optional<std::string> bytes;
};

struct Script {
  TimeOfDay start{12, 0, 0, 0};
  std::filesystem::path directory;  // game directory
  bool directoryNamed = false;      // by a `dir` line, not by default
  // The game's read-only data when apart from the game directory; only a
  // recorded game's scratch copy (see files) reads it.
  std::filesystem::path dataDirectory;
  std::filesystem::path folder;  // the script's folder
  std::vector<Action> actions;   // in time order; `type` is already split into keys
  std::optional<Nanos> end;
  // When not empty, the program plays on a scratch copy of the game
  // directory holding these files as they were.
  std::vector<StartFile> files;
};

// The time-of-day offset of a script's start time.
Nanos startOffset(const TimeOfDay& start);

// A file name as DOS has them: up to eight letters, digits, '_' or '-', then
// optionally a point and up to three more.
bool isDosName(std::string_view name);

// Hands an input action (key, mouse, click, press, release) to the machine;
// false for any other action.
bool performInput(const Action& a);

// Parses a script's text. Times are milliseconds with up to six decimals. The game directory
// resolves against folder and defaults to the current directory. Output files must be relative
// paths without `..`: they resolve against outputFolder, or folder when that is empty. Times run
// from 0 to about 31 years; a relative time counts from the previous line's last action (for
// `type`, its last key). Throws ScriptError.
Script parseScript(const std::string& text, const std::filesystem::path& folder,
                   const std::filesystem::path& outputFolder = {});
Script loadScript(const std::filesystem::path& path,
                  const std::filesystem::path& outputFolder = {});

struct ScriptError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace host::sim
