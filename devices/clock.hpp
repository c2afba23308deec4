// Pauses counted in clock ticks (about 1/18.2 s) and in display scan lines.
#pragma once

#include <cstdint>

namespace devices {

// Returns after seconds x 18 changes of the tick count (seconds taken as unsigned).
void WAITSEC(const std::int16_t& seconds);
// Returns after that many changes of the tick count (taken as unsigned).
void WAITTICK(const std::int16_t& ticks);
// Returns after that many scan lines of the display.
void WAITSCAN(const std::int32_t& count);

}  // namespace devices
