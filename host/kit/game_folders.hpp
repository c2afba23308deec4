// Where the game's files are on this system. An installed game reads its data
// from a folder found from where the program lies, so that an install moved
// as a whole (a package unpacked anywhere, any prefix) still finds it, and
// keeps the player's own files in the player's data folder of the desktop's
// rules ($XDG_DATA_HOME). A program run from its build folder keeps
// everything in that folder.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace host {

struct GameFolders {
  std::filesystem::path data;    // read-only data; empty: the player's folder holds it
  std::filesystem::path player;  // read first, written
  bool makePlayer = false;       // the player's folder is made on the first write
  bool built = false;            // run from its build folder, which keeps every file
};

// Reads an environment variable; null when it is unset.
using Environment = std::function<const char*(const char* name)>;
const char* processEnvironment(const char* name);

// The folder of the running program (from /proc/self/exe, else argv[0]).
std::filesystem::path programFolder(const char* argv0);

// The player's folder of the program `name`: $XDG_DATA_HOME/name when that is
// an absolute path, else $HOME/.local/share/name, HOME from the password
// database when unset. Empty when no home is known.
std::filesystem::path playerFolder(const std::string& name, const Environment& environment);

// The folders of a program in `program` whose install puts the data at the
// relative path `dataFromProgram` from it. The data: `dataDir` when given,
// else the installed data folder when there is one, else the program's own
// folder (a build folder). The player's: `playerDir` when given, else the
// program's own folder when that holds the data, else `playerDefault`. A
// player's folder other than the program's is made on the first write.
GameFolders chooseGameFolders(const std::filesystem::path& program,
                              const std::filesystem::path& dataFromProgram,
                              const std::optional<std::filesystem::path>& dataDir,
                              const std::optional<std::filesystem::path>& playerDir,
                              const std::filesystem::path& playerDefault);

// Why new files cannot be written in `folder`, in a few words naming the
// path at fault ("/a/b is not a folder", "/a: Permission denied"), or empty
// when they can. A missing folder is judged by the nearest folder above it
// that exists, where it would be made; nothing is made or written.
std::string folderWriteProblem(const std::filesystem::path& folder);

// Makes them the machine's folders.
void useGameFolders(const GameFolders& folders);

}  // namespace host
