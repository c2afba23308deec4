// What every dialog over the playfield shares: the snapshot of the screen and
// the clock taken when it opens and put back when it closes, so the game
// resumes exactly as it was and the time spent in a dialog is not counted.
#pragma once

#include <string>

#include "devices/screen_copies.hpp"

namespace screens {

// Dialogs never nest, so there is only one snapshot.
struct DialogSnapshot {
  std::string timeOfDay;        // "hh:mm:ss" when the dialog opened
  devices::ScreenBlock screen;  // the whole graphics screen
};
extern DialogSnapshot dialogSnapshot;

// Notes the time of day and copies the graphics screen at once.
void saveDialogBackground();
// Puts the screen back (timed to the display) and the clock with it.
void restoreDialogBackground();

// Waits for one key press of any kind, also one without a character.
void waitForAnyKey();

}  // namespace screens
