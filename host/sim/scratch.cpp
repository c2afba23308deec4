#include "host/sim/scratch.hpp"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <system_error>

#include "host/pc/files.hpp"
#include "host/sim/output_folder.hpp"
#include "host/sim/whole_file.hpp"

namespace host::sim {
namespace {

namespace fs = std::filesystem;

// The game reads no file larger than this.
constexpr std::uintmax_t kLargestGameFile = 1 << 20;
// A game's folders hold a handful of its files; a copy takes no more.
constexpr int kMostFiles = 64;

constexpr const char* kPrefix = "pelkaronde-replay-";
// A file in the folder, locked while the copy is in use (the folder itself is
// locked by the game's own writes). Not a DOS name: the game never sees it.
constexpr const char* kLockName = ".in-use";
// A scratch folder younger than this is never taken for a stale one: its
// maker may not have locked it yet.
constexpr auto kSettled = std::chrono::seconds(10);

[[noreturn]] void cannot(const std::string& what, const std::error_code& error) {
  throw std::runtime_error("cannot make the replay's scratch copy: " + what + ": " +
                           error.message());
}

// A game file's bytes: a regular file reached through no link, of the game's
// size at most. (Plain reads: the library's file copy brings the whole of its
// streams into the page's program.)
std::string readGameFile(const fs::path& path) {
  std::string bytes;
  int error = 0;
  switch (readWholeFile(path, kLargestGameFile, false, bytes, error)) {
    case WholeFile::read:
      return bytes;
    case WholeFile::notRegular:
    case WholeFile::tooLarge:
      cannot(path.string(), std::make_error_code(std::errc::invalid_argument));
    case WholeFile::cannotOpen:
    case WholeFile::readFailed:
      break;
  }
  cannot(path.string(), std::error_code(error, std::generic_category()));
}

// Writes `bytes` as the copy's file `name`, over one of that name.
void putGameFile(const fs::path& copy, const std::string& name, const std::string& bytes) {
  std::error_code ignored;
  fs::remove(copy / name, ignored);
  std::string why;
  if (!OutputFolder(copy).write(name, bytes, why)) {
    throw std::runtime_error("cannot make the replay's scratch copy: " + why);
  }
}

// Removes the scratch folders of runs that ended without removing theirs
// (killed, or the machine went off): those of this user that no running copy
// holds locked.
void removeStale(const fs::path& temporary) {
  std::error_code error;
  const auto settledBefore = fs::file_time_type::clock::now() - kSettled;
  for (fs::directory_iterator it(temporary, error), end; !error && it != end; it.increment(error)) {
    if (!it->path().filename().string().starts_with(kPrefix)) continue;
    struct stat info {};
    if (::lstat(it->path().c_str(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != ::getuid()) {
      continue;
    }
    std::error_code ignored;
    if (fs::last_write_time(it->path(), ignored) > settledBefore) continue;
    // Killed before its lock was made, or no copy holds the lock.
    const int fd = ::open((it->path() / kLockName).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) == 0) fs::remove_all(it->path(), ignored);
    if (fd >= 0) ::close(fd);
  }
}

}  // namespace

ScratchDirectory::ScratchDirectory(const std::vector<fs::path>& folders,
                                   const std::vector<StartFile>& files) {
  std::error_code error;
  const fs::path temporary = fs::temp_directory_path(error);
  if (!error) removeStale(temporary);
  std::string pattern = (temporary / kPrefix).string() + "XXXXXX";
  // mkdtemp makes it private to the player (mode 700).
  if (error || ::mkdtemp(pattern.data()) == nullptr) {
    cannot("a temporary folder", std::error_code(errno, std::generic_category()));
  }
  path_ = pattern;
  // Held while the copy is in use, so that no other run takes it for stale.
  lock_ =
      ::open((path_ / kLockName).c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (lock_ >= 0) ::flock(lock_, LOCK_EX | LOCK_NB);
  try {
    int copied = 0;
    for (const fs::path& folder : folders) {
      // A player's folder not made yet holds nothing.
      if (folder.empty() || !fs::exists(folder, error)) continue;
      for (fs::directory_iterator it(folder, error), end; !error && it != end;
           it.increment(error)) {
        const std::string name = it->path().filename().string();
        std::error_code ignored;
        // Regular files only, not links to anything else.
        if (!isDosName(name) || !fs::is_regular_file(it->symlink_status(ignored)) ||
            it->file_size(ignored) > kLargestGameFile) {
          continue;
        }
        if (++copied > kMostFiles) {
          throw std::runtime_error("cannot make the replay's scratch copy: more than " +
                                   std::to_string(kMostFiles) + " game files in " +
                                   folder.string());
        }
        putGameFile(path_, name, readGameFile(it->path()));
      }
      if (error) cannot(folder.string(), error);
    }
    for (const StartFile& file : files) {
      // The player's file replaces any of its name, whatever their case.
      for (const auto& entry : fs::directory_iterator(path_)) {
        if (sameIgnoringCase(entry.path().filename().string(), file.name)) {
          fs::remove(entry.path());
        }
      }
      if (file.bytes) putGameFile(path_, file.name, *file.bytes);
    }
  } catch (...) {
    fs::remove_all(path_, error);
    if (lock_ >= 0) ::close(lock_);
    throw;
  }
}

ScratchDirectory::~ScratchDirectory() {
  std::error_code ignored;
  fs::remove_all(path_, ignored);
  if (lock_ >= 0) ::close(lock_);
}

}  // namespace host::sim
