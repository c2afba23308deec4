/*
 * Waits built on the host tick count: a wait of n ticks ends at the n-th change of the count,
 * however far into a tick it began; a second counts as 18 ticks, and scan-line waits go straight
 * to the host.
 */
#include "devices/clock.hpp"

#include "host/pc/host.hpp"

namespace devices {
namespace {

void waitTickChanges(std::uint32_t n) {
  if (n == 0) return;
  std::uint32_t noted = host::tickCount();
  for (std::uint32_t counted = 0; counted < n; ++counted) {
    host::waitTickChange(noted);
    noted = host::tickCount();
  }
}

}  // namespace

void WAITSEC(const std::int16_t& seconds) {
  // The count is read as a 16-bit unsigned value first, so -1 becomes 65535 seconds, or 1179630
  // ticks.
  waitTickChanges(static_cast<std::uint32_t>(static_cast<std::uint16_t>(seconds)) * 18u);
}

void WAITTICK(const std::int16_t& ticks) {
  waitTickChanges(static_cast<std::uint16_t>(ticks));
}

void WAITSCAN(const std::int32_t& count) {
  host::waitScanLines(static_cast<std::uint32_t>(count));
}

}  // namespace devices
