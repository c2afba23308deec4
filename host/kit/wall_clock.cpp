#include "host/kit/wall_clock.hpp"

#include <chrono>
#include <ctime>

namespace host {

Nanos localTimeOfDay() {
  const auto wall = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(wall);
  std::tm local{};
  localtime_r(&seconds, &local);
  const auto sub = std::chrono::duration_cast<std::chrono::nanoseconds>(
                       wall - std::chrono::system_clock::from_time_t(seconds))
                       .count();
  const Nanos hundredth = 10 * kMillisecond;
  return ((static_cast<Nanos>(local.tm_hour) * 60 + local.tm_min) * 60 + local.tm_sec) * kSecond +
         sub / hundredth * hundredth;
}

}  // namespace host
