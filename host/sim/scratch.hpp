// A scratch game directory for a replay, so that a replay never changes the
// player's own files: a copy of the files of the game's folders (those with
// DOS names, as the game asks for them; a later folder's over an earlier's)
// with the player's files as the recording found them at its start. It holds
// everything the game reads. Private to the player, bounded (regular files
// of the game's size, a handful of them), and removed again when done; one
// left by a run that was killed is removed by the next that makes one.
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
  int lock_ = -1;  // the folder, locked while in use
};

}  // namespace host::sim
