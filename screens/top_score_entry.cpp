#include <cstdint>
#include <string>

#include "devices/clock.hpp"
#include "devices/files.hpp"
#include "devices/keyboard.hpp"
#include "devices/text_output.hpp"
#include "game/keys_read.hpp"
#include "game/sounds.hpp"
#include "game/sparks.hpp"
#include "game/state.hpp"
#include "game/windows.hpp"
#include "screens/dialogs.hpp"
#include "screens/prompts.hpp"
#include "screens/score_table.hpp"
#include "services/display.hpp"
#include "services/game_over.hpp"
#include "services/images.hpp"
#include "services/music.hpp"
#include "services/numbers.hpp"
#include "windows/utilities.hpp"

namespace screens {
namespace {

using game::Int;

void drawScoreWindow() {
  game::frameWindow(5, 7, 18, 35, services::kMagenta, services::kBlack, services::kBlack, "");
}

// The eight tiles spell out the end of the game over the grid, each cell
// crumbling into black before its tile appears.
void showGameOverTiles() {
  for (int k = 1; k <= 8; ++k) {
    const int col = k + 2;
    const int row = k <= 4 ? 3 : 5;
    const int left = game::cellLeft[col], top = game::cellTop[row];
    for (int i = 0; i < 120; ++i) game::spark(left, top, services::kBlack);
    services::putImage(left, top, game::gameOverTiles[k], services::kPutStore);
    game::toneIfSound(500, 0.6);
    devices::WAITTICK(1);
  }
}

void createDefaultTable() {
  drawScoreWindow();
  ScoreTable defaults{};
  writeScoreTable(defaults);
}

// Up to three initials, upper-cased, shown over the underscores as typed.
// Keys outside A-z are refused with a tone that sounds even with sound off.
std::string typeInitials() {
  game::readingKeysOf(game::kInitials);
  std::string entry;
  for (;;) {
    Int character = 0, scan = 0, left = 0, right = 0;
    devices::KEYPOLL(0, character, scan, left, right);
    if (character == 0) continue;
    if (character == 13) return entry;
    if (character < 65 || character > 122) {
      services::playTone(500, 0.3);
      continue;
    }
    std::string typed(1, static_cast<char>(character));
    windows::UPCASE(typed);
    entry += typed;
    services::locateCursor(10, 29);
    services::printText(entry, false);
    game::toneIfSound(500, 0.2);
    if (entry.size() == 3) return entry;
  }
}

// Every new entry is three characters wide.
std::string paddedInitials(std::string entry) {
  windows::STRIP(entry);
  if (entry.empty()) return "???";
  entry.resize(3, ' ');
  return entry;
}

// Tells who follows the games that this one is over: its result, the table
// as it now stands, and the row the result filled (0 for none).
void tellGameOver(const ScoreTable& table, int row) {
  services::GameOver over;
  over.score = static_cast<long long>(game::score);
  over.level = static_cast<int>(game::level);
  over.row = row;
  for (int k = 1; k <= kScoreRecords; ++k) {
    over.table.push_back({table[k].initials, table[k].score, table[k].level});
  }
  services::tellGameOver(over);
}

// The row the entry took in the ordered table: the first that holds it, as
// a tie goes above; 0 when it fell out. (The table is written with its
// levels stripped.)
int rowOf(ScoreRecord entry, const ScoreTable& table) {
  windows::STRIP(entry.level);
  for (int k = 1; k <= kScoreRecords; ++k) {
    const ScoreRecord& r = table[k];
    if (r.initials == entry.initials && r.score == entry.score && r.level == entry.level) return k;
  }
  return 0;
}

}  // namespace

void enterTopScore() {
  devices::WAITSEC(1);
  showGameOverTiles();
  game::beepIfSound();

  Int readable = 0;
  devices::FEXISTS(kScoreFile, readable);
  if (readable == 0) createDefaultTable();
  ScoreTable table;
  // A damaged table is put right at once, so the file holds what is shown.
  if (!readScoreTable(table)) writeScoreTable(table);

  if (entersTable(game::score, table)) {
    std::string scoreText = services::numberText(game::score);
    windows::STRIP(scoreText);
    table[6].score = scoreText;
    table[6].level = services::numberText(static_cast<std::int32_t>(game::level));

    drawScoreWindow();
    if (game::soundOff == 0) {
      services::playMusic("o0 X" + services::musicReference("T190 L7O2C C# D D# E F F# G C L2O2G"));
    }
    devices::GPRINTFG(" YOU ARE IN THE TOP FIVE !!!", 6, 7, services::kWhite, services::kBlack);
    devices::GPRINTFG(" INPUT YOUR INITIALS: ___", 10, 7, services::kMagenta, services::kBlack);
    table[6].initials = paddedInitials(typeInitials());

    drawScoreWindow();
    const ScoreRecord entry = table[6];
    addScoreRecord(entry, table);
    drawScoreRows(table);
    tellGameOver(table, rowOf(entry, table));
    devices::GPRINTFG("[ Press Any Key ]", 18, 13, services::kCyan, services::kBlack);
    devices::KEYFLUSH();
    waitForAnyKey();
  } else {
    tellGameOver(table, 0);
  }
  askPlayAgain();
}

}  // namespace screens
