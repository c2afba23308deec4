/*
 * Reads a file whole: it opens the file without blocking, checks through that same descriptor that
 * it is a regular file within `most` bytes, and only then reads up to the size it saw.
 */
#include "host/sim/whole_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace host::sim {

WholeFile readWholeFile(const std::filesystem::path& path, std::uintmax_t most, bool followLink,
                        std::string& bytes, int& error) {
  // O_NONBLOCK keeps the open from hanging on a pipe or a device, which fstat then refuses as not
  // regular.
  const int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW);
  const int fd = ::open(path.c_str(), flags);
  if (fd < 0) {
    error = errno;
    return WholeFile::cannotOpen;
  }
  struct stat info {};
  WholeFile outcome = WholeFile::read;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    outcome = WholeFile::notRegular;
  } else if (static_cast<std::uintmax_t>(info.st_size) > most) {
    outcome = WholeFile::tooLarge;
  }
  if (outcome != WholeFile::read) {
    ::close(fd);
    return outcome;
  }
  // The buffer is sized once, from the stat, so a file that grew meanwhile is read only up to that
  // size.
  bytes.assign(static_cast<std::size_t>(info.st_size), '\0');
  std::size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = errno;
      ::close(fd);
      return WholeFile::readFailed;
    }
    if (n == 0) break;  // it shrank meanwhile
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  // Trims to what was read: a file seen as 10 bytes that shrank to 6 gives 6.
  bytes.resize(got);
  return WholeFile::read;
}

}  // namespace host::sim
