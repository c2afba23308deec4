#include "host/sim/scratch.hpp"

#include <stdlib.h>

#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>

namespace host::sim {
namespace {

namespace fs = std::filesystem;

// The game reads no file larger than this.
constexpr std::uintmax_t kLargestGameFile = 1 << 20;

bool sameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) !=
        std::toupper(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

[[noreturn]] void cannot(const std::string& what, const std::error_code& error) {
  throw std::runtime_error("cannot make the replay's scratch copy: " + what + ": " +
                           error.message());
}

}  // namespace

ScratchDirectory::ScratchDirectory(const std::vector<fs::path>& folders,
                                   const std::vector<StartFile>& files) {
  std::error_code error;
  std::string pattern = (fs::temp_directory_path(error) / "pelkaronde-replay-XXXXXX").string();
  if (error || ::mkdtemp(pattern.data()) == nullptr) {
    cannot("a temporary folder", std::error_code(errno, std::generic_category()));
  }
  path_ = pattern;
  try {
    for (const fs::path& folder : folders) {
      // A player's folder not made yet holds nothing.
      if (folder.empty() || !fs::exists(folder, error)) continue;
      for (fs::directory_iterator it(folder, error), end; !error && it != end;
           it.increment(error)) {
        const std::string name = it->path().filename().string();
        std::error_code ignored;
        if (!isDosName(name) || !it->is_regular_file(ignored) ||
            it->file_size(ignored) > kLargestGameFile) {
          continue;
        }
        fs::copy_file(it->path(), path_ / name, fs::copy_options::overwrite_existing, error);
        if (error) cannot(it->path().string(), error);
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
      if (!file.bytes) continue;
      std::ofstream out(path_ / file.name, std::ios::binary);
      out.write(file.bytes->data(), static_cast<std::streamsize>(file.bytes->size()));
      out.close();
      if (!out) cannot(file.name, std::make_error_code(std::errc::io_error));
    }
  } catch (...) {
    fs::remove_all(path_, error);
    throw;
  }
}

ScratchDirectory::~ScratchDirectory() {
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

}  // namespace host::sim
