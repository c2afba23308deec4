// What the hall's verdict on a recording costs in processor time: each
// recording named is judged as the hall judges one (hall::judge), again and
// again, and the processor time of each verdict is measured. A benchmark,
// never run by the tests: nothing may depend on how fast a machine is.
//
//   pelkaronde-verify-cost [--runs N] [--data DIR] RECORDING...
//
// For each recording it prints the verdict (score, level, initials), the
// length of the game, and the processor time of one verdict: the median of
// N runs (default 9), with the fastest and the slowest. DIR holds the game's
// data (default: the build folder, where the build puts them).
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "hall/verdict.hpp"
#include "host/sim/script.hpp"

namespace {

double processorSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

bool readFile(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::stringstream all;
  all << in.rdbuf();
  bytes = all.str();
  return true;
}

// Minutes from the recording's start to its last input.
double minutesOf(const std::string& bytes, const std::filesystem::path& data) {
  const host::sim::Script script = host::sim::parseScript(bytes, data);
  const host::Nanos last = script.actions.empty() ? 0 : script.actions.back().at;
  return static_cast<double>(last) / (60.0 * static_cast<double>(host::kSecond));
}

int usage() {
  std::fprintf(stderr, "usage: pelkaronde-verify-cost [--runs N] [--data DIR] RECORDING...\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 9;
  std::filesystem::path data = PELKARONDE_BINARY_DIR;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--runs" && i + 1 < argc) {
      runs = std::atoi(argv[++i]);
      if (runs < 1) return usage();
    } else if (arg == "--data" && i + 1 < argc) {
      data = argv[++i];
    } else if (!arg.empty() && arg[0] == '-') {
      return usage();
    } else {
      files.push_back(arg);
    }
  }
  if (files.empty()) return usage();
  int status = 0;
  for (const std::string& file : files) {
    std::string bytes;
    if (!readFile(file, bytes)) {
      std::fprintf(stderr, "%s: cannot be read\n", file.c_str());
      status = 1;
      continue;
    }
    std::vector<double> times;
    hall::Verdict verdict;
    for (int run = 0; run < runs; ++run) {
      const double before = processorSeconds();
      verdict = hall::judge(bytes, data);
      times.push_back(processorSeconds() - before);
    }
    if (!verdict.taken) {
      std::fprintf(stderr, "%s: refused: %s\n", file.c_str(), verdict.refusal.c_str());
      status = 1;
      continue;
    }
    std::sort(times.begin(), times.end());
    std::printf("%s: score %lld, level %d, %s, %.1f minutes of play\n", file.c_str(), verdict.score,
                verdict.level, verdict.initials.c_str(), minutesOf(bytes, data));
    std::printf("  processor time of a verdict: median %.2f ms (%.2f to %.2f) over %d runs\n",
                1e3 * times[times.size() / 2], 1e3 * times.front(), 1e3 * times.back(), runs);
  }
  return status;
}
