/*
 * Turns a note's tempo, length, dots and articulation, or a tone's clock ticks, into pitches in
 * hertz and lengths in units, and units into the ticks an entry holds. A note goes through
 * noteUnits, then dottedUnits, then articulate, with each part passed to unitsToTicks; a tone goes
 * through toneUnits, then unitsToTicks.
 */
#include "services/music_timing.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "services/music.hpp"

namespace services {
namespace {

// Octave 6, C to B; lower octaves halve these.
constexpr std::array<int, 12> kOctaveSix = {4186, 4435, 4699, 4978, 5274, 5588,
                                            5920, 6272, 6645, 7040, 7459, 7902};

}  // namespace

int noteFrequency(int octave, int step) {
  const int shift = 6 - octave;
  const int top = kOctaveSix[static_cast<std::size_t>(step)];
  if (shift == 0) return top;
  // Octave 0 gives shift 6, so its C is (4186 + 32) >> 6 = 65.
  return (top + (1 << (shift - 1))) >> shift;  // to the nearest, halves up
}

std::int32_t noteUnits(int tempo, int length) {
  return 96000 / (tempo * length);
}

std::int32_t dottedUnits(std::int32_t units, int dots) {
  std::int32_t total = units;
  std::int32_t added = units;
  // The loop also stops once a half truncates to 0: 5 with 100 dots stops at 5 + 2 + 1 = 8.
  for (int i = 0; i < dots && added > 0; ++i) {
    added /= 2;
    total += added;
  }
  return total;
}

std::uint32_t unitsToTicks(std::int32_t units) {
  return std::min<std::uint32_t>(kMostTicks, static_cast<std::uint32_t>(units) * 3 / 2);
}

Articulated articulate(std::int32_t units, int articulation) {
  switch (articulation) {
    case kLegato:
      return {units, 0};
    case kStaccato:
      return {std::max(1, units * 3 / 4), units / 4};
    default:
      return {std::max(1, units * 7 / 8), units / 8};
  }
}

std::int32_t toneUnits(double clockTicks) {
  const double units = std::floor(clockTicks * 22 + 0.5);
  return units >= kMostUnits ? kMostUnits : static_cast<std::int32_t>(units);
}

}  // namespace services
