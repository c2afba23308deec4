// The verdict on a game, reached in a process of its own: the server never
// plays a recording itself. The child is this program run as `judge`, fed
// the recording on its standard input; it limits its own processor time and
// memory before it reads a byte, dies with the server, and tells its
// verdict on its standard output. The server waits for it no longer than
// the wall-clock limit.
#pragma once

#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "hall/store.hpp"

namespace hall {

struct JudgeLimits {
  int cpuSeconds = 10;
  std::size_t memoryBytes = std::size_t{1} << 30;
  int wallSeconds = 60;
};

// The child could not be started: no fault of the game, which waits for
// another try.
class JudgeUnavailable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct JudgeRun {
  Judgement judgement;
  long long cpuMicros = 0;  // the child's processor time
};

// Runs `program judge` on `bytes` under `limits`. Throws JudgeUnavailable.
JudgeRun judgeApart(const std::filesystem::path& program, const std::string& bytes,
                    const JudgeLimits& limits);

// The child's side: limits itself, reads the recording from standard input
// (at most `mostBytes`), judges it on the data in `dataFolder` and writes
// the verdict to standard output. Its exit status.
int judgeHere(const std::filesystem::path& dataFolder, const JudgeLimits& limits,
              std::size_t mostBytes);

// The verdict as the child writes it and the server reads it (one line of
// JSON); an unreadable line is a failed replay.
std::string judgementLine(const Judgement& judgement);
Judgement judgementFromLine(const std::string& line);

}  // namespace hall
