// How often each address may send: a bucket of sends that fills at a steady
// rate up to a burst. It keeps the addresses seen in the last while only:
// a full bucket is forgotten, as it would be given anew.
#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <string>

namespace hall {

class RateLimit {
 public:
  using Clock = std::chrono::steady_clock;
  RateLimit(int perMinute, int burst) : perMinute_(perMinute), burst_(burst) {}

  // Whether `address` may send now (and the send is counted), or the
  // seconds until it may.
  bool allow(const std::string& address, Clock::time_point now, int& waitSeconds);

 private:
  struct Bucket {
    double sends;
    Clock::time_point at;
  };
  double filled(const Bucket& b, Clock::time_point now) const;

  int perMinute_;
  int burst_;
  std::mutex mutex_;
  std::map<std::string, Bucket> buckets_;
  Clock::time_point swept_{};
};

}  // namespace hall
