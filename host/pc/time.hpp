// Host time: the emulated PC's clock, which moves only in the program's
// waits. The one thing the speaker and the clocks of the front ends need of
// the host.
#pragma once

#include <cstdint>

namespace host {

using Nanos = std::int64_t;
constexpr Nanos kForever = INT64_MAX;
constexpr Nanos kSecond = 1'000'000'000;
constexpr Nanos kMillisecond = 1'000'000;
constexpr std::int64_t kPitHz = 1193182;      // the PC's timer input clock
constexpr std::int64_t kTickDivisor = 65536;  // BIOS clock tick: about 18.2065 a second
constexpr Nanos kScanLine = 63694;            // one scan line at 15.7 kHz

// Host time since the program started.
Nanos now();

}  // namespace host
