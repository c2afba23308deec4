// Recordings: what reaches the machine, written down as a play script that
// replays it exactly (the script reader's language, host/sim/script.hpp).
#pragma once

#include <string>
#include <vector>

#include "host/frontend.hpp"
#include "host/sim/script.hpp"

namespace host::sim {

// A host instant as a script writes it: milliseconds, with as many of six
// decimals as it needs.
std::string scriptTime(Nanos t);

// How a script names a key: its name, the character it types, or its two
// codes. The reader takes each back to the very same key.
std::string keyWords(Key key);

class Recorder {
 public:
  // Begins the script with the time of day at the start and the player's
  // files as the program will find them.
  Recorder(TimeOfDay start, const std::vector<StartFile>& files);
  // Goes on with a script begun elsewhere: a game resumed.
  explicit Recorder(std::string begun) : text_(std::move(begun)) {}

  // Adds the line of one input that reached the machine at host instant `at`.
  void add(Nanos at, const Input& input);
  // Adds a line as it is (an `end` line, a comment).
  void addLine(const std::string& line);

  // The script so far.
  const std::string& text() const { return text_; }
  // What was added since the last call.
  std::string takeNew();

 private:
  std::string text_;
  std::size_t taken_ = 0;
};

}  // namespace host::sim
