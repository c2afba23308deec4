// The hall's verifiers: threads that claim games from the store, have each
// played again apart (judge_process) while they renew its lease, and write
// its verdict. The server runs them beside its HTTP side, and `pelkaronde-
// hall verify` runs them alone, on any machine that reaches the store.
#pragma once

#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "hall/judge_process.hpp"
#include "hall/store.hpp"

namespace hall {

struct VerifierSettings {
  std::filesystem::path program;  // run as `judge`
  JudgeLimits limits;
  int workers = 1;  // games verified at once
  int leaseSeconds = kLeaseSeconds;
};

// A verdict a verifier wrote. (Named apart from the replay's Verdict, of
// verdict.hpp: one name, one type, in one program.)
struct Written {
  std::string id;
  std::string reason;  // "" on the board
  double cpuSeconds = 0;
};

class Verifiers {
 public:
  // `written` is called for each verdict these verifiers wrote; `tell`
  // with a line for the log.
  Verifiers(Store& store, VerifierSettings settings, std::function<void(const Written&)> written,
            std::function<void(const std::string&)> tell);
  ~Verifiers();
  Verifiers(const Verifiers&) = delete;
  Verifiers& operator=(const Verifiers&) = delete;

  void start();
  // A game was taken: a verifier waiting looks now rather than later.
  void wake();
  void stop();

 private:
  void loop();
  void verifyOne(const Claim& claim);

  Store& store_;
  VerifierSettings settings_;
  std::function<void(const Written&)> written_;
  std::function<void(const std::string&)> tell_;
  std::mutex mutex_;
  std::condition_variable wake_;
  long long signals_ = 0;
  bool stopping_ = false;
  std::mutex stopMutex_;  // held by the one stopping them
  std::vector<std::thread> threads_;
};

}  // namespace hall
