/*
 * Shows the credits on the text screen and then ends the program. The credits are a constant table
 * of rows, columns and text, and creditsFit checks it at compile time: no line may end past column
 * 77, and the prompt on the bottom frame must end before column 78, where the frame's right corner
 * is. showExitScreen clears the screen, switches to the text screen and draws a window over rows 3
 * to 23 and columns 3 to 77. It prints each credit line, shows the prompt, waits for any key, then
 * clears the screen in the colours 7 on 0 and ends with status 0.
 */
#include "screens/exit_screen.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "devices/clock.hpp"
#include "devices/keyboard.hpp"
#include "devices/text_output.hpp"
#include "game/state.hpp"
#include "screens/dialogs.hpp"
#include "services/display.hpp"
#include "services/program.hpp"
#include "windows/window.hpp"

namespace screens {
namespace {

using game::Int;

// One credits line and the text-screen row and column where it starts.
struct CreditLine {
  Int row;
  Int column;
  std::string_view text;
};

// The window's interior ends at column 77: every line must stop there.
constexpr Int kLastColumn = 77;

// The count must match the entries given: a fifteenth entry does not compile, and a missing one
// would be an empty line at row 0.
constexpr std::array<CreditLine, 14> kCredits{{
    {4, 9, "PELKARONDE  -  by Brassfinch Softworks  -  Version 1.0  -  1991"},
    {6, 5, "Lay the pipes before the countdown runs out: the liquid follows every"},
    {7, 5, "pipe you have laid and scores for each step it takes. Cross pieces pay"},
    {8, 5, "twice, and four crosses or more in one level bring a bonus. Pipes that"},
    {9, 5, "stay dry cost points when the level ends. Reach the level's target to"},
    {10, 5, "go on; fall short and the game is over. Ninety-nine levels wait for"},
    {11, 5, "those with a steady hand and a quick eye."},
    {13, 5, "PELKARONDE is shareware. Copy it freely and give it to your friends. If"},
    {14, 5, "it brings you a few good evenings, a small registration keeps the next"},
    {15, 5, "game coming and brings you the printed manual and our newsletter."},
    {18, 25, "Brassfinch Softworks"},
    {19, 25, "Registrations Desk"},
    {20, 25, "14 Lanternwick Lane"},
    {21, 25, "Fenmarrow, Brackenshire  FM3 7QP"},
}};

// Printed at row 24, column 10. At 32 characters it ends at column 41.
constexpr std::string_view kPrompt = " Press any key to return to DOS ";

// A line ends at column + size - 1. For example, "Registrations Desk" has 18 characters at column
// 25, so it ends at column 42, well inside 77.
constexpr bool creditsFit() {
  for (const CreditLine& line : kCredits) {
    if (line.column + static_cast<int>(line.text.size()) - 1 > kLastColumn) return false;
  }
  // The prompt lies on the bottom frame and leaves its right corner in place.
  return 10 + static_cast<int>(kPrompt.size()) - 1 < 78;
}
// A credits line that is edited to run too long stops the build here, instead of spilling over the
// frame at run time.
static_assert(creditsFit(), "a credits line runs past the window");

}  // namespace

void showExitScreen() {
  services::clearScreen();
  services::setScreenMode(services::kTextScreen);
  // The screen is cleared again after the colours are set, so the cleared screen takes those
  // colours.
  services::setTextColour(7, 1);
  services::clearScreen();
  devices::WAITTICK(2);

  Int style = 2, explode = 0, shadow = 0;
  std::string title;
  windows::WINDOW(3, 3, 23, 77, style, 0, 7, explode, shadow, 0, title, 0, 0);
  for (const CreditLine& line : kCredits) {
    devices::VPRINT(std::string(line.text), line.row, line.column, 0, 0);
  }
  // Keys typed before this point are discarded, so only a key pressed after the prompt appears
  // ends the program.
  devices::KEYFLUSH();
  devices::VPRINT(std::string(kPrompt), 24, 10, 0, 0);
  waitForAnyKey();

  // The colours are set back and the screen cleared before the program ends, so the credits do not
  // stay on the screen.
  services::setTextColour(7, 0);
  services::clearScreen();
  services::endProgram(0);
}

}  // namespace screens
