// The host instants a recording writes in the fewest digits: of the
// instants between two, the roundest, the one with the most zeros at the
// end of its nanoseconds (a whole second, tenth, hundredth of a second and
// so on).
#pragma once

#include "host/pc/time.hpp"

namespace host {

// The roundest instant from `from` to `to` (both included), the latest of
// those; `to` when `from` is later.
constexpr Nanos roundestInstant(Nanos from, Nanos to) {
  for (Nanos unit = kSecond; unit > 1; unit /= 10) {
    if (const Nanos t = to / unit * unit; t >= from) return t;
  }
  return to;
}

// The roundest instant from `from` (at least 0) to `to`, the earliest of
// those; `from` when `to` is earlier.
constexpr Nanos firstRoundestInstant(Nanos from, Nanos to) {
  for (Nanos unit = kSecond; unit > 1; unit /= 10) {
    if (const Nanos t = (from + unit - 1) / unit * unit; t <= to) return t;
  }
  return from;
}

}  // namespace host
