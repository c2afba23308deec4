/*
 * Works out where the game's data and the player's files live, and hands the result to the
 * machine. programFolder finds the running executable. playerFolder builds the player's folder
 * from the environment, which it reads through the passed Environment function, or from the
 * password database. chooseGameFolders uses both to choose between an install layout and a build
 * folder. folderWriteProblem tells why a folder could not be written, without making anything, and
 * useGameFolders copies a chosen GameFolders into the machine.
 */
#include "host/kit/game_folders.hpp"

#include <pwd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "host/pc/machine.hpp"

namespace host {

namespace fs = std::filesystem;

const char* processEnvironment(const char* name) {
  return std::getenv(name);
}

fs::path programFolder(const char* argv0) {
  std::error_code error;
  // On Linux, /proc/self/exe links to the executable's real path. Without it, argv0 is made
  // absolute against the current folder, which only finds the program when it was started by a
  // path.
  fs::path self = fs::read_symlink("/proc/self/exe", error);
  if (error) self = fs::absolute(argv0, error);
  return self.parent_path();
}

fs::path playerFolder(const std::string& name, const Environment& environment) {
  const char* dataHome = environment("XDG_DATA_HOME");
  // The desktop's rules: a relative XDG_DATA_HOME is to be ignored.
  if (dataHome != nullptr && fs::path(dataHome).is_absolute()) return fs::path(dataHome) / name;
  const char* home = environment("HOME");
  // A HOME that is set but empty counts as unset, so the password database is asked.
  std::string homeFolder = home != nullptr ? home : "";
  if (homeFolder.empty()) {
    if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir) {
      homeFolder = entry->pw_dir;
    }
  }
  // An empty path tells the caller that no player's folder is known.
  if (homeFolder.empty()) return {};
  return fs::path(homeFolder) / ".local" / "share" / name;
}

GameFolders chooseGameFolders(const fs::path& program, const fs::path& dataFromProgram,
                              const std::optional<fs::path>& dataDir,
                              const std::optional<fs::path>& playerDir,
                              const fs::path& playerDefault) {
  GameFolders folders;
  std::error_code error;
  // For example, program /opt/g/games with "../share/games/g" gives /opt/g/share/games/g.
  const fs::path installed = (program / dataFromProgram).lexically_normal();
  // is_directory reports false on an error it swallows, so an unreadable install path also counts
  // as a build folder.
  const bool built = !dataDir && !fs::is_directory(installed, error);
  folders.data = dataDir ? *dataDir : built ? program : installed;
  if (playerDir) {
    folders.player = *playerDir;
    folders.makePlayer = true;
  } else if (built) {
    // The program's folder exists already, so makePlayer stays false.
    folders.player = program;
  } else {
    folders.player = playerDefault;
    folders.makePlayer = true;
  }
  folders.built = built;
  // An empty data path means the player's folder holds the data; a build folder used as both ends
  // this way.
  if (folders.player == folders.data) folders.data.clear();
  return folders;
}

std::string folderWriteProblem(const fs::path& folder) {
  fs::path at = folder.lexically_normal();
  while (true) {
    struct stat info {};
    if (::stat(at.c_str(), &info) == 0) {
      if (!S_ISDIR(info.st_mode)) return at.string() + " is not a folder";
      break;
    }
    // ENOTDIR means a part above `at` is a file. Stepping up until stat succeeds reaches that
    // file. For example, /r/file/a/b goes to /r/file/a, then /r/file, which is then named as not a
    // folder.
    if (errno == ENOTDIR) {
      // Something above is a file: name it.
      at = at.parent_path();
      continue;
    }
    // Any other error, or a path worn down to its root (or to nothing when relative), is reported
    // at the path reached.
    if (errno != ENOENT || !at.has_relative_path()) {
      return at.string() + ": " + std::strerror(errno);
    }
    at = at.parent_path();
  }
  // Making an entry needs both write and search permission on the existing folder.
  if (::access(at.c_str(), W_OK | X_OK) != 0) return at.string() + ": " + std::strerror(errno);
  struct statvfs disk {};
  // A failing statvfs is passed over. f_blocks of zero marks a file system that reports no size,
  // which is not taken as full.
  if (::statvfs(at.c_str(), &disk) == 0 && disk.f_bavail == 0 && disk.f_blocks != 0) {
    return at.string() + ": " + std::strerror(ENOSPC);
  }
  return {};
}

void useGameFolders(const GameFolders& folders) {
  Machine& m = machine();
  m.gameDirectory = folders.player;
  m.dataDirectory = folders.data;
  m.makeGameDirectory = folders.makePlayer;
}

}  // namespace host
