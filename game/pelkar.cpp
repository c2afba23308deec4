#include "game/pelkar.hpp"

#include <string>

#include "devices/keyboard.hpp"
#include "devices/text_output.hpp"
#include "services/display.hpp"

namespace game {

// Until the game itself stands here: a test card of the drawing services,
// shown until a key is pressed.
void PELKAR() {
  using namespace services;
  setScreenMode(kGraphicsScreen);
  drawLine(0, 0, 319, 199, 3, kBox);
  for (int column = 0; column < 12; ++column) {
    for (int row = 0; row < 8; ++row) {
      const int x = 15 + 25 * column, y = 5 + 21 * row;
      drawLine(x, y, x + 24, y + 20, 1 + (column + row) % 2, kFilledBox);
      drawLine(x, y, x + 24, y + 20, 0, kBox);
    }
  }
  for (int r = 2; r <= 12; r += 2) drawCircle(160, 88, r * 6, 3);
  drawLine(15, 5, 314, 172, 3, kLine);
  devices::GPRINT(" PELKARONDE ", 24, 15, 0, 3, 0);
  devices::GPRINTFG("Press any key", 25, 14, 1, 0);
  std::string key = " ";
  devices::KEYWAIT("", key);
}

}  // namespace game
