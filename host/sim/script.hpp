// Play scripts: what the simulation feeds the program, and when.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/host.hpp"

namespace host::sim {

enum class ActionKind { Key, Mouse, Click, Shot, Video, Text, Tones, State, Quit };

struct Action {
  Nanos at = 0;
  ActionKind kind = ActionKind::Quit;
  Key key;                     // Key
  int x = 0, y = 0;            // Mouse
  int button = 0;              // Click: 0 left, 1 right, 2 middle
  std::filesystem::path file;  // Shot, Video, Text, Tones, State: inside the output folder
  int line = 0;                // script line, for messages
};

struct Script {
  TimeOfDay start{12, 0, 0, 0};
  std::filesystem::path directory;  // game directory
  bool directoryNamed = false;      // by a `dir` line, not by default
  std::filesystem::path folder;     // the script's folder
  std::vector<Action> actions;      // in time order; `type` is already split into keys
  std::optional<Nanos> end;
};

// Parses a script's text. The game directory resolves against folder and
// defaults to the current directory. Output files must be relative paths
// without `..`: they resolve against outputFolder, or folder when that is
// empty. Times run from 0 to about 31 years; a relative time counts from the
// previous line's last action (for `type`, its last key). Throws ScriptError.
Script parseScript(const std::string& text, const std::filesystem::path& folder,
                   const std::filesystem::path& outputFolder = {});
Script loadScript(const std::filesystem::path& path,
                  const std::filesystem::path& outputFolder = {});

struct ScriptError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace host::sim
