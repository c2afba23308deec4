// The game's files as the programs set them up: where the data and the
// player's files are, chosen from the command line (--data-dir, --user-dir)
// and the system, and --slow, which stands for a PELKAR.SLW file.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "host/kit/game_folders.hpp"
#include "programs/options.hpp"

namespace programs {

struct FileChoices {
  std::optional<std::filesystem::path> dataDir;
  std::optional<std::filesystem::path> userDir;
  bool slow = false;
};

// Adds --data-dir, --user-dir and --slow to the command line, to set `choices`.
void addFileOptions(CommandLine& line, FileChoices& choices);

// The folders for the running program (argv0). Returns "" or, in one line,
// why the game cannot run with them: the data folder or (when checkData) one
// of its files is missing, or the player has no folder.
std::string findGameFolders(const FileChoices& choices, const char* argv0,
                            host::GameFolders& folders, bool checkData = true);

// Why the player's files cannot be kept in `folders` (right after
// findGameFolders): one line naming the folder, the path at fault and the
// reason, or "" when they can be written.
std::string playerFolderProblem(const host::GameFolders& folders);

// Makes the folders the machine's, and gives the PELKAR.SLW of --slow. For
// after the front end is attached, which resets the machine.
void useGameFiles(const host::GameFolders& folders, const FileChoices& choices);

}  // namespace programs
