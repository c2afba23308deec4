// The machine as a recording found it at its start: a scratch copy of the
// game's folders with the player's files the recording holds over them
// (host/sim/scratch.hpp), made the game directory, and the time of day the
// recording began at. A replay watched, a game resumed and a recorded game
// run in the simulation all start so: they run as the recorded game ran, and
// never touch the player's own files.
#pragma once

#include <filesystem>
#include <vector>

#include "host/pc/time.hpp"
#include "host/sim/scratch.hpp"
#include "host/sim/script.hpp"

namespace host::sim {

class RecordedStart {
 public:
  // Makes the scratch copy of `folders` (a later folder's files over an
  // earlier's) with the files of `script` over them. Throws
  // std::runtime_error when the copy cannot be made.
  RecordedStart(const std::vector<std::filesystem::path>& folders, const Script& script);
  RecordedStart(const RecordedStart&) = delete;
  RecordedStart& operator=(const RecordedStart&) = delete;

  // Makes the copy the machine's game directory and the recording's start
  // its time of day: after the front end is attached, which resets the
  // machine.
  void stage() const;

  const std::filesystem::path& directory() const { return copy_.path(); }

 private:
  ScratchDirectory copy_;
  Nanos timeOfDay_;
};

}  // namespace host::sim
