#include "host/kit/settings_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "host/kit/setting_lines.hpp"
#include "host/pc/shown_text.hpp"

namespace host {

std::optional<std::filesystem::path> settingsPath(const GameFolders& folders) {
  if (folders.built) {
    return (folders.data.empty() ? folders.player : folders.data) / kSettingsFileName;
  }
  std::filesystem::path base;
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  // A relative XDG_CONFIG_HOME is invalid and is ignored, as the XDG rules say.
  if (config != nullptr && config[0] == '/') {
    base = config;
  } else if (home != nullptr && home[0] != '\0') {
    base = std::filesystem::path(home) / ".config";
  } else {
    return std::nullopt;
  }
  return base / "pelkaronde" / kSettingsFileName;
}

std::string readSettingsFile(const std::filesystem::path& path, std::vector<std::string>& warnings,
                             bool* isFolder) {
  const std::string name = path.string();
  // Only a regular file is read: a pipe would block the opening or the
  // reading, a device may never end. So nothing blocks, and what was opened
  // is looked at before it is read.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    // A file that is not there, also below a folder that is not there or
    // is a file, is no file: the caller looks at the folder.
    if (errno != ENOENT && errno != ENOTDIR) {
      warnings.push_back(name + ": " + std::strerror(errno) + "; using the default settings");
    }
    return "";
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    const bool folder = S_ISDIR(info.st_mode);
    ::close(fd);
    if (isFolder != nullptr) *isFolder = folder;
    warnings.push_back(name + (folder ? " is a folder" : " is not a regular file") +
                       ", not a settings file; using the default settings" +
                       (folder ? ", and none can be kept" : ""));
    return "";
  }
  // One byte more than is read tells a file that is too long.
  std::string text(kMostSettingText + 1, '\0');
  std::size_t have = 0;
  while (have < text.size()) {
    const ssize_t n = ::read(fd, text.data() + have, text.size() - have);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    have += static_cast<std::size_t>(n);
  }
  ::close(fd);
  text.resize(have);
  return text;
}

std::string pageAddressProblem(std::string_view address) {
  for (std::size_t i = 0; i < address.size(); ++i) {
    const auto c = static_cast<unsigned char>(address[i]);
    if (c <= ' ' || c == 127) {
      return "position " + std::to_string(i + 1) + ": '" + shownText(address.substr(i, 1)) +
             "' has no place in a page's address";
    }
  }
  return "";
}

}  // namespace host
