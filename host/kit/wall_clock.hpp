// The computer's own clock, read once when a front end that keeps real time
// starts, to set the emulated PC's time of day.
#pragma once

#include "host/pc/time.hpp"

namespace host {

// The local time of day now, since midnight, in whole hundredths as the PC's
// clock keeps it (a recording's start time names it exactly).
Nanos localTimeOfDay();

}  // namespace host
