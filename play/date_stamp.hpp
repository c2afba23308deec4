// The local date and time as the names of kept and set-aside games carry it.
#pragma once

#include <string>

namespace play {

// Now, as YYYYMMDD-HHMMSS: names that sort by date.
std::string dateStamp();

}  // namespace play
