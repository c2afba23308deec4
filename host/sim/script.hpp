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
  std::filesystem::path file;  // Shot, Video, Text, Tones, State
  int line = 0;                // script line, for messages
};

struct Script {
  TimeOfDay start{12, 0, 0, 0};
  std::filesystem::path directory;  // game directory
  std::filesystem::path folder;     // the script's folder: output paths are relative to it
  std::vector<Action> actions;      // in time order; `type` is already split into keys
  std::optional<Nanos> end;
};

// Parses a script's text. Relative paths resolve against folder; the game
// directory defaults to the current directory. Throws ScriptError.
Script parseScript(const std::string& text, const std::filesystem::path& folder);
Script loadScript(const std::filesystem::path& path);

struct ScriptError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace host::sim
