// The credits panel on the text screen, and the program's only way out.
#pragma once

namespace screens {

// Shows the credits, waits for a key and ends the program with status 0.
[[noreturn]] void showExitScreen();

}  // namespace screens
