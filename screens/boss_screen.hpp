// B: the game hidden behind a fake DOS prompt until a key is pressed.
#pragma once

namespace screens {

// Shows the prompt on the text screen, waits for any key, then puts the
// graphics screen and the clock back as they were.
void showBossScreen();

}  // namespace screens
