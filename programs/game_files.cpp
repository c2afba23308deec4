/*
 * Turns the command line's file choices into the game's folders and checks them before play.
 * addFileOptions lets the options fill a FileChoices. findGameFolders then picks the data and
 * player folders from the program's place, those choices and the environment, makes them current
 * and checks that the data files can be read. playerFolderProblem checks that the player's folder
 * and an existing table in it can be written. useGameFiles applies the folders again and adds the
 * slow file.
 */
#include "programs/game_files.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/pc/files.hpp"
#include "host/pc/machine.hpp"

namespace programs {
namespace {

namespace fs = std::filesystem;

// The files delivered with the game; it is not playable without them.
constexpr const char* kDataFiles[] = {"PELKAR.SCR", "PELKAR.HLP"};
constexpr const char* kSlowFile = "PELKAR.SLW";
constexpr const char* kTableFile = "PELKAR.HSC";

// An empty value is refused with the returned reason. Any other value is made absolute against the
// working folder at reading time, and "" means it was taken.
std::string takeFolder(std::optional<fs::path>& folder, const std::string& value) {
  if (value.empty()) return "wants a folder";
  folder = fs::absolute(value);
  return "";
}

}  // namespace

void addFileOptions(CommandLine& line, FileChoices& choices) {
  line.options.push_back(
      {"data-dir", "DIR", "read the game's data (PELKAR.SCR, PELKAR.HLP) from DIR",
       [&choices](const std::string& value) { return takeFolder(choices.dataDir, value); }});
  line.options.push_back(
      {"user-dir", "DIR", "keep the player's files (the score table PELKAR.HSC) in DIR",
       [&choices](const std::string& value) { return takeFolder(choices.userDir, value); }});
  line.options.push_back({"slow", "", "let the liquid run at half pace, as PELKAR.SLW does",
                          [&choices](const std::string&) {
                            choices.slow = true;
                            return std::string();
                          }});
}

std::string findGameFolders(const FileChoices& choices, const char* argv0,
                            host::GameFolders& folders, bool checkData) {
  const fs::path program = host::programFolder(argv0);
  const fs::path player = host::playerFolder("pelkaronde", host::processEnvironment);
  folders = host::chooseGameFolders(program, PELKARONDE_DATA_FROM_PROGRAM, choices.dataDir,
                                    choices.userDir, player);
  // An empty player folder fails the whole choice, even with a data folder named, since the
  // player's files have nowhere else to go.
  if (folders.player.empty()) {
    return "no folder for the player's files: HOME is not set (name one with --user-dir)";
  }
  // The files are looked up as the game will look them up.
  const fs::path data = folders.data.empty() ? folders.player : folders.data;
  std::error_code error;
  if (!fs::is_directory(data, error))
    return "the game's data folder " + data.string() + " is missing";
  // Made current before the loop, because gameFileReadable is given only a name and finds it
  // through the current folders.
  host::useGameFolders(folders);
  for (const char* name : kDataFiles) {
    // With checkData false only the data folder's presence is checked, and no file in it.
    if (!checkData) break;
    if (!host::gameFileReadable(name)) {
      return "the game's data file " + (data / name).string() + " is missing";
    }
  }
  return "";
}

std::string playerFolderProblem(const host::GameFolders& folders) {
  const std::string problem = host::folderWriteProblem(folders.player);
  if (!problem.empty()) {
    return "the player's folder " + folders.player.string() + " cannot be written (" + problem +
           ")";
  }
  // The table is replaced as a whole, but never a write-protected one.
  const auto table = host::gameFilePath(kTableFile);
  // Only a table that exists directly in the player's folder and refuses writing is reported; a
  // missing table passes.
  if (table && table->parent_path() == folders.player && ::access(table->c_str(), F_OK) == 0 &&
      ::access(table->c_str(), W_OK) != 0) {
    // errno is still the one set by the failed W_OK access, the last call the condition made.
    return "the table " + table->string() + " cannot be written (" + std::strerror(errno) + ")";
  }
  return "";
}

void useGameFiles(const host::GameFolders& folders, const FileChoices& choices) {
  host::useGameFolders(folders);
  // Added after useGameFolders, on the machine as it stands when this is called.
  if (choices.slow) host::machine().givenFiles.push_back(kSlowFile);
}

}  // namespace programs
