/*
 * Draws the options menu, the pause, the quit prompt and the play-again prompt over the graphics
 * playfield. The menu, the pause and the quit prompt save the dialog background first and restore
 * it afterwards. Any answer that ends the program goes through showExitScreen, which never
 * returns, so a restore after it never runs. askFor reads one letter from the screen's own key
 * table and upper-cases it, so callers compare against capitals only.
 */
#include "screens/prompts.hpp"

#include <string>

#include "devices/keyboard.hpp"
#include "devices/text_output.hpp"
#include "game/keys_read.hpp"
#include "game/level.hpp"
#include "game/sounds.hpp"
#include "game/state.hpp"
#include "game/windows.hpp"
#include "screens/dialogs.hpp"
#include "screens/exit_screen.hpp"
#include "screens/help_viewer.hpp"
#include "screens/score_table.hpp"
#include "services/display.hpp"
#include "windows/utilities.hpp"

namespace screens {
namespace {

// Waits for a letter the screen reads (in either case) and gives it
// upper-cased.
char askFor(const game::ScreenKeys& screen) {
  game::readingKeysOf(screen);
  // One character long, so answer[0] exists for the upper-cased result.
  std::string answer = " ";
  devices::KEYWAIT(game::letterSet(screen.keys), answer);
  windows::UPCASE(answer);
  return answer[0];
}

void drawOptionsMenu() {
  game::frameWindow(5, 7, 18, 35, services::kMagenta, services::kBlack, services::kWhite,
                    "<O>PTIONS:");
  devices::GPRINTFG("<I>NSTRUCTIONS", 7, 10, services::kMagenta, services::kBlack);
  devices::GPRINTFG("<P>AUSE GAME", 9, 10, services::kWhite, services::kBlack);
  devices::GPRINTFG("<S>OUND TOGGLE (ON/OFF)", 11, 10, services::kWhite, services::kBlack);
  devices::GPRINTFG("<H>IGH SCORES", 13, 10, services::kWhite, services::kBlack);
  devices::GPRINTFG("<Q>UIT GAME  ", 15, 10, services::kWhite, services::kBlack);
  devices::GPRINTFG("<R>ETURN TO GAME", 17, 10, services::kCyan, services::kBlack);
}

}  // namespace

void showOptionsMenu() {
  // Each round saves and redraws the menu afresh, because the chosen action may change what lies
  // under it.
  for (;;) {
    saveDialogBackground();
    drawOptionsMenu();
    const char key = askFor(game::kOptionsMenu);
    // Quitting leaves the playfield as it is: the program ends.
    if (key == 'Q') showExitScreen();
    // Every other key closes the menu first, as R would, so the key acts on
    // the game exactly as in play; then the menu opens again over it.
    restoreDialogBackground();
    switch (key) {
      case 'P':
        pauseGame();
        break;
      case 'S':
        game::toggleSound();
        break;
      case 'H':
        showTopScores();
        break;
      case 'I':
        showHelp();
        break;
      // R, and any letter not listed, returns to play with the menu already closed.
      default:
        return;
    }
  }
}

void pauseGame() {
  saveDialogBackground();
  // The whole screen is cleared, so the playfield is hidden until the restore.
  services::clearScreen();
  devices::GPRINTFG("PAUSED....HIT ANY KEY TO PLAY", 10, 5, services::kMagenta, services::kBlack);
  devices::KEYFLUSH();
  waitForAnyKey();
  restoreDialogBackground();
}

void askQuit() {
  saveDialogBackground();
  game::frameWindow(12, 5, 14, 37, services::kMagenta, services::kBlack, services::kBlack, "");
  devices::GPRINTFG("DO YOU WANT TO QUIT?  (Y/N)", 13, 7, services::kCyan, services::kBlack);
  if (askFor(game::kYesNo) == 'Y') showExitScreen();
  restoreDialogBackground();
}

// The counters are zeroed before the question is asked. On Y, resetBoard clears the grid and the
// function returns, and the caller lays out the next level. The prompt window is not restored
// here.
void askPlayAgain() {
  game::beepIfSound();
  game::score = 0;
  game::levelPoints = 0;
  game::level = 0;
  game::crosses = 0;
  game::frameWindow(5, 7, 18, 35, services::kMagenta, services::kBlack, services::kBlack, "");
  devices::GPRINTFG("PLAY AGAIN?  (Y/N)", 11, 12, services::kWhite, services::kBlack);
  if (askFor(game::kYesNo) == 'N') showExitScreen();
  game::resetBoard();
}

}  // namespace screens
