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

namespace {

// Why `address` cannot be `what`: a blank or a control byte, told with its
// position from 1; or "".
std::string blankInAddress(std::string_view address, const char* what) {
  for (std::size_t i = 0; i < address.size(); ++i) {
    const auto c = static_cast<unsigned char>(address[i]);
    if (c <= ' ' || c == 127) {
      return "position " + std::to_string(i + 1) + ": '" + shownText(address.substr(i, 1)) +
             "' has no place in " + what;
    }
  }
  return "";
}

}  // namespace

std::string pageAddressProblem(std::string_view address) {
  return blankInAddress(address, "a page's address");
}

std::string hallAddressProblem(std::string_view address) {
  if (address.size() > kMostHallAddressBytes) {
    return "it is longer than " + std::to_string(kMostHallAddressBytes) + " bytes";
  }
  if (std::string why = blankInAddress(address, "a hall's address"); !why.empty()) return why;
  std::optional<std::string_view> rest;
  for (const std::string_view scheme : {"http://", "https://"}) {
    if (address.starts_with(scheme)) rest = address.substr(scheme.size());
  }
  if (!rest) return "it does not begin with http:// or https://";
  const std::string_view host = rest->substr(0, rest->find('/'));
  if (host.empty()) return "it names no host";
  if (host.find('@') != std::string_view::npos) {
    return "it has a name or password before the host, which the page would give away";
  }
  if (const auto at = address.find_first_of("?#"); at != std::string_view::npos) {
    return "position " + std::to_string(at + 1) + ": '" + address[at] +
           "': a hall's address has no query or fragment, its API's paths follow it";
  }
  return "";
}

}  // namespace host
