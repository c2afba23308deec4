// A file read whole, as the simulation reads the files it is handed (play
// scripts, recordings, the game files of a scratch copy): a regular file
// only, never blocking on a pipe or a device, and no larger than a bound
// checked before anything is read.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace host::sim {

enum class WholeFile {
  read,        // `bytes` holds the file (less, if it shrank meanwhile)
  cannotOpen,  // `error` says why
  notRegular,  // a folder, pipe or device
  tooLarge,    // over `most` bytes
  readFailed,  // `error` says why
};

// Reads `path` into `bytes`. With followLink false, a link in its place is
// refused (as a file that cannot be opened).
WholeFile readWholeFile(const std::filesystem::path& path, std::uintmax_t most, bool followLink,
                        std::string& bytes, int& error);

}  // namespace host::sim
