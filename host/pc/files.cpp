#include "host/pc/files.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <system_error>
#include <thread>

#include "host/pc/joined.hpp"
#include "host/pc/machine.hpp"

namespace host {
namespace {

namespace fs = std::filesystem;

Listeners<fs::path> writeListeners;

// How long a writer waits for another to finish before it gives up. A write
// of a game file takes milliseconds; only a copy of the game stopped in the
// middle of one holds the lock longer.
constexpr auto kLockPatience = std::chrono::seconds(5);
constexpr auto kLockRetry = std::chrono::milliseconds(5);

// Writes of this program not yet committed or discarded. Their temporary
// files are never taken for unfinished ones, also where the directory lock
// does not keep this program's own reads out (a browser's file system,
// whose locks always succeed).
int writesUnderWay = 0;

// A write beyond the process's file-size limit (ulimit -f) fails with EFBIG,
// taken as a full disk, instead of ending the program with SIGXFSZ.
[[maybe_unused]] const bool fileSizeSignalIgnored = [] {
  std::signal(SIGXFSZ, SIG_IGN);
  return true;
}();

char foldCase(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool acceptableName(std::string_view name) {
  if (name.empty() || name == ".") return false;
  if (name.find_first_of(std::string_view("/\\:\0", 4)) != std::string_view::npos) return false;
  return name.find("..") == std::string_view::npos;
}

FileError openingError(int error) {
  switch (error) {
    case ENOENT: {
      // A game directory made on the first write is not missing before it.
      std::error_code ignored;
      const Machine& m = machine();
      return m.makeGameDirectory || fs::is_directory(m.gameDirectory, ignored)
                 ? FileError::fileNotFound
                 : FileError::pathNotFound;
    }
    case ENOTDIR:
      return FileError::pathNotFound;
    case ENOSPC:
    case EDQUOT:
      return FileError::diskFull;
    default:
      return FileError::accessDenied;
  }
}

FileError writingError(int error) {
  return (error == ENOSPC || error == EDQUOT || error == EFBIG) ? FileError::diskFull
                                                                : FileError::accessDenied;
}

// Opens the directory and locks it against other writers, waiting up to
// `patience`. Returns the descriptor, or -1: with `busy` set when another
// writer held the lock all that time, clear when the directory cannot be
// locked here (a file system without locks), and the write goes on unlocked.
int lockDirectory(const fs::path& directory, std::chrono::milliseconds patience, bool& busy) {
  busy = false;
  const fs::path where = directory.empty() ? fs::path(".") : directory;
  const int fd = ::open(where.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return -1;
  const auto giveUp = std::chrono::steady_clock::now() + patience;
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
    const int error = errno;
    if (error == EINTR) continue;
    if (error != EWOULDBLOCK || std::chrono::steady_clock::now() >= giveUp) {
      busy = error == EWOULDBLOCK;
      ::close(fd);
      return -1;
    }
    std::this_thread::sleep_for(kLockRetry);
  }
}

void unlockDirectory(int& lock) {
  if (lock >= 0) ::close(lock);
  lock = -1;
}

// The temporary file of a write to target by the process pid.
fs::path temporaryFile(const fs::path& target, long pid) {
  return target.parent_path() /
         joined({".", target.filename().string(), ".", std::to_string(pid), ".new"});
}

// Removes the temporary files of writes to target that never finished (their
// process ended mid-write). Only called with the directory locked, when no
// write is under way in it.
void removeUnfinishedWrites(const fs::path& target) {
  const std::string prefix = joined({".", target.filename().string(), "."});
  const std::string suffix = ".new";
  const fs::path directory = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  std::error_code error;
  for (fs::directory_iterator it(directory, error), end; !error && it != end; it.increment(error)) {
    const std::string entry = it->path().filename().string();
    if (entry.size() <= prefix.size() + suffix.size() || !entry.starts_with(prefix) ||
        !entry.ends_with(suffix)) {
      continue;
    }
    const std::string_view pid =
        std::string_view(entry).substr(prefix.size(), entry.size() - prefix.size() - suffix.size());
    if (std::all_of(pid.begin(), pid.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      ::unlink(it->path().c_str());
    }
  }
}

// Makes a rename in the directory last through a power cut; a failure here
// changes nothing the program could act on.
void syncDirectory(const fs::path& directory) {
  const fs::path where = directory.empty() ? fs::path(".") : directory;
  const int fd = ::open(where.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// The entry of the directory that the name matches, if there is one.
std::optional<fs::path> findIn(const fs::path& directory, std::string_view name) {
  std::optional<std::string> chosen;
  std::error_code error;
  for (fs::directory_iterator it(directory, error), end; !error && it != end; it.increment(error)) {
    const std::string entry = it->path().filename().string();
    if (entry == name) return directory / entry;
    // Of several names differing in case only, the same one every time.
    if (sameIgnoringCase(entry, name) && (!chosen || entry < *chosen)) chosen = entry;
  }
  if (!chosen) return std::nullopt;
  return directory / *chosen;
}

// Where a write of the name goes: its file in the game directory, or a new one there.
std::optional<fs::path> outputPath(std::string_view name) {
  if (!acceptableName(name)) return std::nullopt;
  const fs::path& directory = machine().gameDirectory;
  return findIn(directory, name).value_or(directory / name);
}

bool given(std::string_view name) {
  const auto& names = machine().givenFiles;
  return std::any_of(names.begin(), names.end(),
                     [name](const std::string& g) { return sameIgnoringCase(g, name); });
}

// Makes the game directory and its missing parents, private to the player as
// the desktop's rules for a program's data ask; true when it is there.
bool makeDirectory(const fs::path& directory) {
  std::error_code error;
  if (directory.empty() || fs::is_directory(directory, error)) return true;
  if (directory.has_parent_path() && directory.parent_path() != directory &&
      !makeDirectory(directory.parent_path())) {
    return false;
  }
  return ::mkdir(directory.c_str(), 0700) == 0 || errno == EEXIST;
}

}  // namespace

bool sameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (foldCase(a[i]) != foldCase(b[i])) return false;
  }
  return true;
}

std::optional<fs::path> gameFilePath(std::string_view name) {
  if (!acceptableName(name)) return std::nullopt;
  const Machine& m = machine();
  if (auto found = findIn(m.gameDirectory, name)) return found;
  if (!m.dataDirectory.empty()) {
    if (auto found = findIn(m.dataDirectory, name)) return found;
  }
  return m.gameDirectory / name;
}

bool gameFileReadable(std::string_view name) {
  if (acceptableName(name) && given(name)) return true;
  InputFile file;
  if (openInput(name, file) != FileError::none) return false;
  closeInput(file);
  return true;
}

FileError openInput(std::string_view name, InputFile& file) {
  const auto path = gameFilePath(name);
  if (!path) return FileError::accessDenied;
  if (given(name)) {
    file = InputFile{};  // no descriptor, nothing left to read
    return FileError::none;
  }
  // Only a regular file is a game file: a pipe would block the opening or the
  // reads for ever, a device never end. It is checked before opening, so that
  // no device is opened, and again on what was opened, without blocking.
  struct stat status {};
  if (::stat(path->c_str(), &status) != 0) return openingError(errno);
  if (!S_ISREG(status.st_mode)) return FileError::accessDenied;
  const int fd = ::open(path->c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return openingError(errno);
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    return FileError::accessDenied;
  }
  file.descriptor = fd;
  file.left = kReadLimit;
  // Unfinished writes of this file are removed when no writer is at work.
  bool busy = false;
  int lock = lockDirectory(path->parent_path(), std::chrono::milliseconds(0), busy);
  if (lock >= 0 && writesUnderWay == 0) removeUnfinishedWrites(*path);
  unlockDirectory(lock);
  return FileError::none;
}

FileError readInput(InputFile& file, char* bytes, std::size_t room, std::size_t& read) {
  read = 0;
  room = std::min(room, file.left);
  if (room == 0) return FileError::none;
  for (;;) {
    const ssize_t n = ::read(file.descriptor, bytes, room);
    if (n >= 0) {
      read = static_cast<std::size_t>(n);
      file.left -= read;
      return FileError::none;
    }
    if (errno != EINTR) return FileError::accessDenied;
  }
}

void closeInput(InputFile& file) {
  if (file.descriptor >= 0) ::close(file.descriptor);
  file = InputFile{};
}

FileError openOutput(std::string_view name, OutputFile& file) {
  const auto path = outputPath(name);
  if (!path) return FileError::accessDenied;
  if (machine().makeGameDirectory && !makeDirectory(machine().gameDirectory)) {
    return openingError(errno);
  }
  bool busy = false;
  int lock = lockDirectory(path->parent_path(), kLockPatience, busy);
  if (busy) return FileError::accessDenied;
  if (lock >= 0 && writesUnderWay == 0) removeUnfinishedWrites(*path);
  // A directory or a write-protected file of that name is not replaced.
  struct stat old {};
  const bool exists = ::stat(path->c_str(), &old) == 0;
  if (exists && (S_ISDIR(old.st_mode) || ::access(path->c_str(), W_OK) != 0)) {
    unlockDirectory(lock);
    return FileError::accessDenied;
  }
  const fs::path temporary = temporaryFile(*path, ::getpid());
  int fd = -1;
  for (int attempt = 0; attempt < 2 && fd < 0; ++attempt) {
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    // One left behind by an earlier run that ended mid-write is ours to drop.
    if (fd < 0 && errno == EEXIST && attempt == 0) ::unlink(temporary.c_str());
  }
  if (fd < 0) {
    const int error = errno;
    unlockDirectory(lock);
    return openingError(error);
  }
  if (exists && S_ISREG(old.st_mode)) ::fchmod(fd, old.st_mode & 07777);
  ++writesUnderWay;
  file.descriptor = fd;
  file.lock = lock;
  file.temporary = temporary;
  file.target = *path;
  return FileError::none;
}

FileError writeOutput(OutputFile& file, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(file.descriptor, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return writingError(errno);
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return FileError::none;
}

Subscription noticeWrites(std::function<void(const fs::path&)> listener) {
  return writeListeners.add(std::move(listener));
}

FileError commitOutput(OutputFile& file) {
  const fs::path target = file.target;
  if (file.descriptor >= 0) --writesUnderWay;
  FileError result = FileError::none;
  if (::fsync(file.descriptor) != 0) result = writingError(errno);
  if (::close(file.descriptor) != 0 && result == FileError::none) result = writingError(errno);
  file.descriptor = -1;
  if (result == FileError::none && ::rename(file.temporary.c_str(), file.target.c_str()) != 0) {
    result = writingError(errno);
  }
  if (result != FileError::none) {
    ::unlink(file.temporary.c_str());
  } else {
    syncDirectory(file.target.parent_path());
  }
  unlockDirectory(file.lock);
  file = OutputFile{};
  if (result == FileError::none) writeListeners.tell(target);
  return result;
}

void discardOutput(OutputFile& file) {
  if (file.descriptor >= 0) {
    --writesUnderWay;
    ::close(file.descriptor);
  }
  if (!file.temporary.empty()) ::unlink(file.temporary.c_str());
  unlockDirectory(file.lock);
  file = OutputFile{};
}

}  // namespace host
