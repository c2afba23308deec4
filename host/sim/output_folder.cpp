#include "host/sim/output_folder.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <system_error>

#include "host/pc/shown_text.hpp"
#include "host/sim/script.hpp"

namespace host::sim {
namespace {

namespace fs = std::filesystem;

// A descriptor that closes itself.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  Descriptor& operator=(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
    return *this;
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

std::string reason(int error) {
  if (error == ELOOP || error == ENOTDIR) return "a symbolic link or not a folder";
  if (error == EEXIST) return "exists already";
  return std::strerror(error);
}

// Opens the folder `part` inside the folder `at`, never through a link.
int openFolderIn(int at, const std::string& part) {
  return ::openat(at, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

OutputFolder::OutputFolder(fs::path folder, OutputLimits limits)
    : folder_(std::move(folder)), limits_(limits), left_(limits) {}

OutputFolder::OutputFolder(fs::path folder, int descriptor, OutputLimits limits)
    : folder_(std::move(folder)), descriptor_(descriptor), limits_(limits), left_(limits) {}

OutputFolder::~OutputFolder() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

std::unique_ptr<OutputFolder> OutputFolder::fresh(const fs::path& parent, const std::string& stem,
                                                  OutputLimits limits) {
  for (int n = 1; n <= 1000; ++n) {
    std::string name = stem + "-output";
    if (n > 1) name += "-" + std::to_string(n);
    const fs::path folder = parent / name;
    if (::mkdir(folder.c_str(), 0755) != 0) {
      if (errno == EEXIST) continue;
      break;
    }
    // Opened at once, through no link, and checked to be the player's own:
    // swapped for another's folder or a link in between, it is refused.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0 || info.st_uid != ::geteuid()) {
      if (fd >= 0) ::close(fd);
      throw std::runtime_error("the output folder " + shownText(folder.string()) +
                               " was replaced while it was made");
    }
    return std::unique_ptr<OutputFolder>(new OutputFolder(folder, fd, limits));
  }
  throw std::runtime_error("cannot make a folder for the outputs in " + shownText(parent.string()) +
                           ": " + std::strerror(errno));
}

bool OutputFolder::open(std::string& error) {
  // The folder itself is the one the person running the script chose.
  std::error_code made;
  fs::create_directories(folder_, made);
  if (made) {
    error = "cannot make the output folder " + shownText(folder_.string()) + ": " + made.message();
    return false;
  }
  descriptor_ = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor_ < 0) {
    error = "cannot open the output folder " + shownText(folder_.string()) + ": " +
            std::strerror(errno);
    return false;
  }
  return true;
}

bool OutputFolder::take(std::uint64_t bytes, std::uint64_t entries, const std::string& shown,
                        std::string& error) {
  if (bytes > left_.bytes) {
    error = "cannot write " + shown + ": the run's outputs would pass their limit of " +
            std::to_string(limits_.bytes) + " bytes";
    return false;
  }
  if (entries > left_.entries) {
    error = "cannot write " + shown + ": the run's outputs would pass their limit of " +
            std::to_string(limits_.entries) + " files and folders";
    return false;
  }
  left_.bytes -= bytes;
  left_.entries -= entries;
  return true;
}

bool OutputFolder::write(std::string_view name, std::string_view bytes, std::string& error) {
  const std::string shown = shownText(name);
  if (!isPlainRelativeName(name)) {
    error = "output file " + shown + " is not a plain relative name";
    return false;
  }
  if (descriptor_ < 0 && !open(error)) return false;
  Descriptor at(::dup(descriptor_));
  std::string_view rest = name;
  for (auto slash = rest.find('/'); slash != std::string_view::npos; slash = rest.find('/')) {
    const std::string part(rest.substr(0, slash));
    rest.remove_prefix(slash + 1);
    // A folder made counts as an entry of the run's, one already there not.
    if (left_.entries == 0) return take(0, 1, shown, error);
    if (::mkdirat(at.get(), part.c_str(), 0755) == 0) {
      take(0, 1, shown, error);
    } else if (errno != EEXIST) {
      error = "cannot make the folder of " + shown + ": " + reason(errno);
      return false;
    }
    const int inner = openFolderIn(at.get(), part);
    if (inner < 0) {
      error = "cannot write " + shown + ": " + part + " is " + reason(errno);
      return false;
    }
    at = inner;
  }
  if (!take(bytes.size(), 1, shown, error)) return false;
  const std::string file(rest);
  Descriptor out(::openat(at.get(), file.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0644));
  if (out.get() < 0) {
    error = "cannot write " + shown + ": " + reason(errno);
    return false;
  }
  if (!writeAll(out.get(), bytes)) {
    error = "cannot write " + shown + ": " + reason(errno);
    ::unlinkat(at.get(), file.c_str(), 0);
    return false;
  }
  return true;
}

std::optional<fs::path> folderBeneath(const fs::path& base, const fs::path& name,
                                      std::string& error) {
  Descriptor at(::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (at.get() < 0) {
    error = "cannot open " + shownText(base.string()) + ": " + std::strerror(errno);
    return std::nullopt;
  }
  for (const auto& part : name) {
    if (part.empty() || part == ".") continue;
    const int inner = openFolderIn(at.get(), part.string());
    if (inner < 0) {
      error = shownText((base / name).string()) + ": " + shownText(part.string()) + " is " +
              (errno == ENOENT ? std::string("missing") : reason(errno));
      return std::nullopt;
    }
    at = inner;
  }
  return base / name;
}

}  // namespace host::sim
