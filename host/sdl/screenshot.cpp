#include "host/sdl/screenshot.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "host/kit/png.hpp"
#include "host/pc/joined.hpp"

namespace host::sdl {
namespace {

// An absolute path from the environment, or none (the XDG rules ignore
// relative ones).
std::optional<std::filesystem::path> absoluteFromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || value[0] != '/') return std::nullopt;
  return std::filesystem::path(value);
}

// XDG_PICTURES_DIR="$HOME/Pictures" from user-dirs.dirs, as xdg-user-dirs writes it.
std::optional<std::filesystem::path> picturesOfTheDesktop() {
  const auto home = absoluteFromEnvironment("HOME");
  const auto config = absoluteFromEnvironment("XDG_CONFIG_HOME");
  if (!home && !config) return std::nullopt;
  std::ifstream dirs((config ? *config : *home / ".config") / "user-dirs.dirs");
  const std::string key = "XDG_PICTURES_DIR=\"";
  for (std::string line; std::getline(dirs, line);) {
    if (!line.starts_with(key) || !line.ends_with('"')) continue;
    std::string value = line.substr(key.size(), line.size() - key.size() - 1);
    if (value.starts_with("$HOME/") && home) return *home / value.substr(6);
    if (value.starts_with("/")) return std::filesystem::path(value);
  }
  return std::nullopt;
}

}  // namespace

std::filesystem::path screenshotFolder(const std::filesystem::path& playerFolder) {
  std::optional<std::filesystem::path> pictures = absoluteFromEnvironment("XDG_PICTURES_DIR");
  if (!pictures) pictures = picturesOfTheDesktop();
  std::error_code error;
  if (pictures && std::filesystem::is_directory(*pictures, error)) return *pictures / "pelkaronde";
  return playerFolder;
}

std::optional<std::filesystem::path> saveScreenshot(const Picture& picture,
                                                    const std::filesystem::path& folder,
                                                    std::time_t when, std::string* error) {
  std::error_code made;
  std::filesystem::create_directories(folder, made);
  if (made) {
    if (error) *error = "cannot make " + folder.string() + ": " + made.message();
    return std::nullopt;
  }
  std::tm local{};
  localtime_r(&when, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d-%H%M%S", &local);
  // Written under a name of its own first, then linked to its final name,
  // which fails rather than replace a file already there.
  const std::filesystem::path temporary =
      folder / joined({".pelkaronde-shot-", std::to_string(::getpid()), ".png"});
  if (!writePng(temporary, picture, error)) {
    std::filesystem::remove(temporary, made);
    return std::nullopt;
  }
  for (int n = 1; n < 1000; ++n) {
    // Built by appending: GCC 12 takes a literal put in front of a temporary
    // string for an overlapping copy (a false -Wrestrict in optimised builds).
    std::string name = "pelkaronde-";
    name += stamp;
    if (n > 1) {
      name += '-';
      name += std::to_string(n);
    }
    name += ".png";
    const auto target = folder / name;
    if (::link(temporary.c_str(), target.c_str()) == 0) {
      std::filesystem::remove(temporary, made);
      return target;
    }
    if (errno != EEXIST) {
      if (error) *error = "cannot write " + target.string() + ": " + std::strerror(errno);
      break;
    }
  }
  std::filesystem::remove(temporary, made);
  if (error && error->empty()) *error = "no free name for a screenshot in " + folder.string();
  return std::nullopt;
}

}  // namespace host::sdl
