/*
 * Formats the current local time as YYYYMMDD-HHMMSS; if local conversion fails, the all-zero stamp
 * stays.
 */
#include "play/date_stamp.hpp"

#include <ctime>

namespace play {

std::string dateStamp() {
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  char text[32] = "00000000-000000";
  if (localtime_r(&t, &local) != nullptr) {
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  }
  return text;
}

}  // namespace play
