/*
 * Keeps one refilling bucket of sends per address, under one mutex. A bucket's level is its stored
 * level plus minutes elapsed times perMinute, capped at the burst. allow spends one send or
 * reports the wait.
 */
#include "hall/rate_limit.hpp"

#include <algorithm>
#include <cmath>

namespace hall {

double RateLimit::filled(const Bucket& b, Clock::time_point now) const {
  const double minutes = std::chrono::duration<double, std::ratio<60>>(now - b.at).count();
  return std::min<double>(burst_, b.sends + minutes * perMinute_);
}

bool RateLimit::allow(const std::string& address, Clock::time_point now, int& waitSeconds) {
  std::lock_guard lock(mutex_);
  // Now and then, forget the buckets that are full again.
  if (now - swept_ > std::chrono::minutes(1)) {
    std::erase_if(buckets_, [&](const auto& entry) { return filled(entry.second, now) >= burst_; });
    swept_ = now;
  }
  auto [it, fresh] = buckets_.try_emplace(address, Bucket{static_cast<double>(burst_), now});
  Bucket& b = it->second;
  b.sends = filled(b, now);
  b.at = now;
  if (b.sends >= 1) {
    b.sends -= 1;
    waitSeconds = 0;
    return true;
  }
  // With perMinute 30 and 0.4 sends left, the wait is (1 − 0.4) · 60 / 30 = 1.2, rounded up to 2
  // seconds. A bucket that never refills reports 60.
  waitSeconds =
      perMinute_ > 0 ? static_cast<int>(std::ceil((1 - b.sends) * 60.0 / perMinute_)) : 60;
  return false;
}

}  // namespace hall
