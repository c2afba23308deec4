// The mouse driver: its reset, the pointer's position in driver units (x
// 0-639 at two units a pixel, y 0-199) and the limits it is kept within.
// Button presses are read with the keyboard (KEYPOLL, KEYPOLL3).
#pragma once

#include <cstdint>

namespace devices {

// Resets the driver: 0 when there is none, else its number of buttons.
void MOUSEON(std::int16_t& buttons);
// The pointer's position. Without a driver x and y are left as they were.
void MOUSEXY(std::int16_t& x, std::int16_t& y);
// Moves the pointer there, within the limits; the player's pointer follows.
void MOUSEPUT(const std::int16_t& x, const std::int16_t& y);
// Keeps the pointer within these limits from now on, moving it inside them.
void MOUSELIM(const std::int16_t& minX, const std::int16_t& minY, const std::int16_t& maxX,
              const std::int16_t& maxY);

}  // namespace devices
