#include "screens/pelkar.hpp"

#include "game/level.hpp"
#include "game/level_end.hpp"
#include "game/play_loop.hpp"
#include "game/sounds.hpp"
#include "game/state.hpp"
#include "screens/boss_screen.hpp"
#include "screens/help_viewer.hpp"
#include "screens/prompts.hpp"
#include "screens/score_table.hpp"
#include "services/program.hpp"

namespace screens {
namespace {

// What a key read during play opens.
void dispatchKey() {
  switch (game::keyCode) {
    case 'B':
    case 'b':
      showBossScreen();
      break;
    case 'O':
    case 'o':
      showOptionsMenu();
      break;
    case 'p':
    case 'P':
      pauseGame();
      break;
    case 'H':
    case 'h':
      showTopScores();
      break;
    case 'I':
    case 'i':
      showHelp();
      break;
    case 'S':
    case 's':
      game::toggleSound();
      break;
    case 'Q':
    case 'q':
      askQuit();
      break;
    default:
      break;
  }
}

}  // namespace

void PELKAR() {
  game::startUp();
  if (game::askForInstructions()) showHelp();
  game::clearPlayfield();

  // Level after level: the liquid's end decides whether the next one comes.
  // A new game only needs the next startLevel, which begins at level 1.
  for (;;) {
    game::startLevel();
    game::playLoop(dispatchKey);
    // A lost level ends the game: the table, then a new game or the end.
    if (!game::endLevel()) enterTopScore();
  }
}

void startPELKAR() {
  services::resetProgramState();
  game::resetState();
  PELKAR();
}

}  // namespace screens
