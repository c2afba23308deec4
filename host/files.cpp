/*
 * Maps DOS file names onto files in machine().gameDirectory and reads or writes them with POSIX
 * calls, turning errno values into FileError. gameFilePath refuses names that could leave the
 * directory and picks the on-disk entry matching the name ignoring ASCII case; every open goes
 * through it. Reading is openInput, then readInput as often as needed, then closeInput. Writing is
 * openOutput, which creates a hidden temporary beside the target, then writeOutput calls, ended by
 * commitOutput (fsync, rename over the target, sync the directory) or discardOutput; both reset
 * the OutputFile to its empty state.
 */
#include "host/files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "host/machine.hpp"

namespace host {
namespace {

namespace fs = std::filesystem;

// Only ASCII a-z are folded; bytes from 128 up compare exactly.
char foldCase(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool sameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (foldCase(a[i]) != foldCase(b[i])) return false;
  }
  return true;
}

bool acceptableName(std::string_view name) {
  if (name.empty() || name == ".") return false;
  // The separator set is built with length 4 so that it holds the byte 0, which a plain literal
  // would end before.
  if (name.find_first_of(std::string_view("/\\:\0", 4)) != std::string_view::npos) return false;
  // ".." is refused anywhere in the name, so "A..B" fails too.
  return name.find("..") == std::string_view::npos;
}

FileError openingError(int error) {
  switch (error) {
    // ENOENT is split by whether the game directory exists: with it missing the answer is
    // pathNotFound, not fileNotFound.
    case ENOENT: {
      std::error_code ignored;
      return fs::is_directory(machine().gameDirectory, ignored) ? FileError::fileNotFound
                                                                : FileError::pathNotFound;
    }
    case ENOTDIR:
      return FileError::pathNotFound;
    case ENOSPC:
    case EDQUOT:
      return FileError::diskFull;
    // Any errno not listed above, such as EACCES, becomes accessDenied.
    default:
      return FileError::accessDenied;
  }
}

FileError writingError(int error) {
  // EFBIG, a file past its size limit, is reported as a full disk too.
  return (error == ENOSPC || error == EDQUOT || error == EFBIG) ? FileError::diskFull
                                                                : FileError::accessDenied;
}

// Makes a rename in the directory last through a power cut; a failure here
// changes nothing the program could act on.
void syncDirectory(const fs::path& directory) {
  // A target with no directory part has an empty parent path, which is taken as the current
  // directory.
  const fs::path where = directory.empty() ? fs::path(".") : directory;
  const int fd = ::open(where.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

std::optional<fs::path> gameFilePath(std::string_view name) {
  if (!acceptableName(name)) return std::nullopt;
  const fs::path& directory = machine().gameDirectory;
  std::optional<std::string> chosen;
  std::error_code error;
  // An error opening or stepping through the directory ends the scan quietly; the name as given is
  // then returned and the later open reports the failure.
  for (fs::directory_iterator it(directory, error), end; !error && it != end; it.increment(error)) {
    const std::string entry = it->path().filename().string();
    if (entry == name) return directory / entry;
    // Of several names differing in case only, the same one every time.
    if (sameIgnoringCase(entry, name) && (!chosen || entry < *chosen)) chosen = entry;
  }
  // With entries a.txt, A.TXT and A.txt and the name "a.TXT", none is exact and all three match,
  // so A.TXT wins as the smallest in byte order, whatever order the directory lists them in.
  return directory / (chosen ? *chosen : std::string(name));
}

bool gameFileReadable(std::string_view name) {
  InputFile file;
  if (openInput(name, file) != FileError::none) return false;
  closeInput(file);
  return true;
}

FileError openInput(std::string_view name, InputFile& file) {
  const auto path = gameFilePath(name);
  if (!path) return FileError::accessDenied;
  const int fd = ::open(path->c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return openingError(errno);
  struct stat status {};
  // Opening a directory read-only succeeds, so fstat is what refuses one.
  if (::fstat(fd, &status) != 0 || S_ISDIR(status.st_mode)) {
    ::close(fd);
    return FileError::accessDenied;
  }
  file.descriptor = fd;
  return FileError::none;
}

FileError readInput(InputFile& file, char* bytes, std::size_t room, std::size_t& read) {
  // Cleared first so that a failed read leaves it at 0; a short count is returned as it is, and
  // callers loop until 0.
  read = 0;
  for (;;) {
    const ssize_t n = ::read(file.descriptor, bytes, room);
    if (n >= 0) {
      read = static_cast<std::size_t>(n);
      return FileError::none;
    }
    if (errno != EINTR) return FileError::accessDenied;
  }
}

void closeInput(InputFile& file) {
  if (file.descriptor >= 0) ::close(file.descriptor);
  file.descriptor = -1;
}

FileError openOutput(std::string_view name, OutputFile& file) {
  const auto path = gameFilePath(name);
  if (!path) return FileError::accessDenied;
  // A directory or a write-protected file of that name is not replaced.
  struct stat old {};
  const bool exists = ::stat(path->c_str(), &old) == 0;
  if (exists && (S_ISDIR(old.st_mode) || ::access(path->c_str(), W_OK) != 0)) {
    return FileError::accessDenied;
  }
  // Kept in the target's own directory so that rename replaces it in one step; for score.txt in
  // process 4242 the name is .score.txt.4242.new.
  const fs::path temporary = path->parent_path() / ("." + path->filename().string() + "." +
                                                    std::to_string(::getpid()) + ".new");
  int fd = -1;
  for (int attempt = 0; attempt < 2 && fd < 0; ++attempt) {
    // O_EXCL refuses an existing temporary; after a first EEXIST it is removed and the open tried
    // once more, and a second failure goes to openingError.
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    // One left behind by an earlier run that ended mid-write is ours to drop.
    if (fd < 0 && errno == EEXIST && attempt == 0) ::unlink(temporary.c_str());
  }
  if (fd < 0) return openingError(errno);
  // The new file takes the old one's permission bits so that the renamed file keeps them; a new
  // name gets 0666 less the umask.
  if (exists) ::fchmod(fd, old.st_mode & 07777);
  file.descriptor = fd;
  file.temporary = temporary;
  file.target = *path;
  return FileError::none;
}

FileError writeOutput(OutputFile& file, std::string_view bytes) {
  while (!bytes.empty()) {
    // write may take fewer bytes than asked, and the loop writes the rest: 9 bytes taken as 4 and
    // then 5 still end in none.
    const ssize_t n = ::write(file.descriptor, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return writingError(errno);
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return FileError::none;
}

FileError commitOutput(OutputFile& file) {
  FileError result = FileError::none;
  // The data reaches the disk before the rename, so the target's name never points at a partly
  // stored file. Only the first error is kept.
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
  // Cleared to descriptor -1 and no temporary, so a later discardOutput does nothing.
  file = OutputFile{};
  return result;
}

void discardOutput(OutputFile& file) {
  if (file.descriptor >= 0) ::close(file.descriptor);
  if (!file.temporary.empty()) ::unlink(file.temporary.c_str());
  file = OutputFile{};
}

}  // namespace host
