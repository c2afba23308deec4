/*
 * Helpers for the fuzz targets. workDirectory keeps one temporary directory per target name in
 * `made` and removes them all at exit. runInGame runs a piece of the game in the simulation with
 * such a directory as the game directory. checkMessage aborts on a refusal that is empty or holds
 * control characters.
 */
#include "fuzz/support.hpp"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

#include "host/pc/machine.hpp"
#include "host/sim/simulation.hpp"
#include "services/program.hpp"
#include "services/text_files.hpp"

namespace fuzz {
namespace {

// std::less<> lets find take the string_view without building a string, and map nodes never move,
// so returned references stay valid.
std::map<std::string, std::filesystem::path, std::less<>> made;

}  // namespace

void checkMessage(const char* message) {
  const std::string_view text(message);
  if (text.empty()) std::abort();
  for (const char c : text) {
    // Any byte below space, line feeds included, and DEL abort, so a message must be one printable
    // line.
    if (static_cast<unsigned char>(c) < ' ' || c == 127) std::abort();
  }
}

const std::filesystem::path& workDirectory(std::string_view target) {
  const auto found = made.find(target);
  if (found != made.end()) return found->second;
  const auto dir = std::filesystem::temp_directory_path() /
                   ("pelkaronde-fuzz-" + std::string(target) + "-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  // The exit handler is registered only once, on the first directory made, and removes every
  // directory in `made`.
  if (made.empty()) {
    std::atexit([] {
      std::error_code ignored;
      for (const auto& [name, path] : made) std::filesystem::remove_all(path, ignored);
    });
  }
  return made.emplace(std::string(target), dir).first->second;
}

void writeFile(const std::filesystem::path& path, const std::uint8_t* data, std::size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void runInGame(const std::filesystem::path& directory, const std::function<void()>& body) {
  host::sim::run([&] {
    services::resetProgramState();
    host::machine().gameDirectory = directory;
    body();
  });
  // Done after the run ends, so files the body left open do not carry over into the next input.
  services::dropOpenFiles();
}

}  // namespace fuzz
