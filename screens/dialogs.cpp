/*
 * Keeps the one dialog snapshot. Saving notes the clock text and copies the screen; restoring puts
 * both back, so time spent in a dialog is not counted.
 */
#include "screens/dialogs.hpp"

#include <cstdint>

#include "devices/keyboard.hpp"
#include "game/keys_read.hpp"
#include "services/time_of_day.hpp"

namespace screens {

DialogSnapshot dialogSnapshot{};

void saveDialogBackground() {
  dialogSnapshot.timeOfDay = services::timeText();
  dialogSnapshot.screen.fill(0);
  devices::GSAVE(dialogSnapshot.screen, -1);
}

void restoreDialogBackground() {
  devices::GRESTORE(dialogSnapshot.screen, 0);
  services::setTimeOfDay(dialogSnapshot.timeOfDay);
}

void waitForAnyKey() {
  game::readingKeysOf(game::kAnyKey);
  for (;;) {
    std::int16_t character = 0, scan = 0, left = 0, right = 0;
    devices::KEYPOLL(0, character, scan, left, right);
    // A key without a character, such as an arrow, still has a scan code, so either one ends the
    // wait.
    if (character != 0 || scan != 0) return;
  }
}

}  // namespace screens
