// The hall's counts, in the Prometheus text format.
#pragma once

#include <array>
#include <atomic>
#include <map>
#include <mutex>
#include <string>

namespace hall {

class Metrics {
 public:
  void sent() { ++submissions_; }
  // A send turned away at the door, by a short reason ("rate", "share", ...).
  void turnedAway(const std::string& reason);
  // A verdict, with the processor time the replay took and the seconds from
  // the game's sending; `refusal` is the refusal's kind, "" when taken.
  void verified(const std::string& refusal, double cpuSeconds, double waitSeconds);

  std::string text(long long queueLength, int connectionsOpen) const;

 private:
  static constexpr std::array<double, 10> kBuckets = {0.005, 0.01, 0.02, 0.05, 0.1,
                                                      0.2,   0.5,  1,    2,    5};
  struct Histogram {
    std::array<long long, kBuckets.size()> below{};
    long long count = 0;
    double sum = 0;
    void add(double value);
    void write(std::string& out, const char* name, const char* help) const;
  };

  std::atomic<long long> submissions_{0};
  mutable std::mutex mutex_;
  std::map<std::string, long long> turnedAway_;
  std::map<std::string, long long> refusals_;
  long long verifications_ = 0;
  Histogram verifyCpu_;
  Histogram wait_;
};

// The kind of a refusal, for counting: a word for its reason.
std::string refusalKind(const std::string& refusal);

}  // namespace hall
