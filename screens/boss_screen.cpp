/*
 * Hides the game behind a text-screen prompt. The clock text and the whole graphics screen are
 * saved first. After any key, the graphics screen is restored and the clock is set back to the
 * noted time, so time spent hidden is not counted.
 */
#include "screens/boss_screen.hpp"

#include <string>

#include "devices/keyboard.hpp"
#include "devices/screen_copies.hpp"
#include "screens/dialogs.hpp"
#include "services/display.hpp"
#include "services/time_of_day.hpp"

namespace screens {

void showBossScreen() {
  const std::string noted = services::timeText();
  devices::ScreenBlock block;
  devices::GSAVE(block, -1);
  services::clearScreen();
  services::setScreenMode(services::kTextScreen);
  services::setTextWidth(80);
  services::locateCursor(2, 1);
  services::printText("C:\\", false);
  services::setTextColour(23, 0);
  services::printText("_", true);
  services::setTextColour(7, 0);
  // Drops keys already buffered, so the key that opened the prompt does not close it at once.
  devices::KEYFLUSH();
  waitForAnyKey();
  services::setScreenMode(services::kGraphicsScreen);
  devices::GRESTORE(block, 0);
  services::setTimeOfDay(noted);
}

}  // namespace screens
