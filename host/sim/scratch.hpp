// A scratch game directory for a replay, so that a replay never changes the
// player's own files: a copy of the files of the game's folders (those with
// DOS names, as the game asks for them; a later folder's over an earlier's)
// with the player's files as the recording found them at its start. It holds
// everything the game reads. Removed again when done.
#pragma once

#include <filesystem>
#include <vector>

#include "host/sim/script.hpp"

namespace host::sim {

class ScratchDirectory {
 public:
  // Throws std::runtime_error when the copy cannot be made.
  ScratchDirectory(const std::vector<std::filesystem::path>& folders,
                   const std::vector<StartFile>& files);
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace host::sim
