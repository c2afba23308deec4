#include "devices/mouse.hpp"

#include <algorithm>
#include <utility>

#include "host/pc/host.hpp"

namespace devices {
namespace {

host::MouseDriver& driver() {
  return host::machine().mouse;
}

// Puts the position within the limits, as the driver does after every change.
void keepWithinLimits(host::MouseDriver& mouse) {
  mouse.x = std::clamp(mouse.x, mouse.minX, mouse.maxX);
  mouse.y = std::clamp(mouse.y, mouse.minY, mouse.maxY);
}

// The driver takes a range given the wrong way round as the same range.
void setRange(int least, int greatest, int& min, int& max) {
  if (least > greatest) std::swap(least, greatest);
  min = least;
  max = greatest;
}

}  // namespace

void MOUSEON(std::int16_t& buttons) {
  auto& mouse = driver();
  if (!mouse.installed) {
    buttons = 0;
    return;
  }
  // The reset: pointer in the middle of the screen, limits the whole screen,
  // press counts cleared.
  mouse.minX = 0;
  mouse.maxX = host::kScreenWidth * 2 - 1;
  mouse.minY = 0;
  mouse.maxY = host::kScreenHeight - 1;
  mouse.x = host::kScreenWidth;
  mouse.y = host::kScreenHeight / 2;
  mouse.presses = {};
  host::pointerMovedByProgram();
  host::pointerUsed(host::PointerUse::Set);
  host::pointerUsed(host::PointerUse::Presses);
  buttons = static_cast<std::int16_t>(mouse.buttons);
}

void MOUSEXY(std::int16_t& x, std::int16_t& y) {
  const auto& mouse = driver();
  if (!mouse.installed) return;
  x = static_cast<std::int16_t>(mouse.x);
  y = static_cast<std::int16_t>(mouse.y);
  host::pointerUsed(host::PointerUse::Read);
}

void MOUSEPUT(const std::int16_t& x, const std::int16_t& y) {
  auto& mouse = driver();
  if (!mouse.installed) return;
  mouse.x = x;
  mouse.y = y;
  keepWithinLimits(mouse);
  host::pointerMovedByProgram();
  host::pointerUsed(host::PointerUse::Set);
}

void MOUSELIM(const std::int16_t& minX, const std::int16_t& minY, const std::int16_t& maxX,
              const std::int16_t& maxY) {
  auto& mouse = driver();
  if (!mouse.installed) return;
  const int oldX = mouse.x, oldY = mouse.y;
  // Horizontal range first, then vertical, each moving the pointer inside.
  setRange(minX, maxX, mouse.minX, mouse.maxX);
  keepWithinLimits(mouse);
  setRange(minY, maxY, mouse.minY, mouse.maxY);
  keepWithinLimits(mouse);
  if (mouse.x != oldX || mouse.y != oldY) host::pointerMovedByProgram();
  host::pointerUsed(host::PointerUse::Bounded);
}

}  // namespace devices
