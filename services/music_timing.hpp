// The arithmetic of notes and tones: pitches, and lengths in units of about
// 1/400 s that become music ticks.
#pragma once

#include <cstdint>

namespace services {

inline constexpr std::int32_t kMostUnits = 65535;
inline constexpr std::uint32_t kMostTicks = 65535;

// The frequency of a note, step 0-11 from C, in octave 0-6.
int noteFrequency(int octave, int step);
// Units of a note of length 1-64 (4 a quarter) at tempo 32-255.
std::int32_t noteUnits(int tempo, int length);
// The units with that many dots, each adding half of what the one before added.
std::int32_t dottedUnits(std::int32_t units, int dots);
// Ticks of an entry of that many units: 3/2 of them, at most 65535.
std::uint32_t unitsToTicks(std::int32_t units);

// A note's units split by its articulation into sounding and silent parts.
struct Articulated {
  std::int32_t sounding = 0;
  std::int32_t silent = 0;
};
Articulated articulate(std::int32_t units, int articulation);

// Units of a tone of that many clock ticks (22 a tick), at most 65535.
std::int32_t toneUnits(double clockTicks);

}  // namespace services
