/*
 * Draws the top-five table on the graphics screen. drawScoreRows prints a heading and slots 1-5 at
 * fixed rows and columns. showTopScores first saves the background and frames a window. It draws
 * the rows only when FEXISTS reports the file, then waits for a key and restores the background
 * last.
 */
#include <cstdint>
#include <string>

#include "devices/files.hpp"
#include "devices/keyboard.hpp"
#include "devices/text_output.hpp"
#include "game/windows.hpp"
#include "screens/dialogs.hpp"
#include "screens/score_table.hpp"
#include "services/display.hpp"

namespace screens {

void drawScoreRows(const ScoreTable& table) {
  devices::GPRINTFG("TOP SCORES:", 8, 8, services::kMagenta, services::kBlack);
  for (int k = 1; k <= 5; ++k) {
    // Slot k goes on screen row 10 + k, so the five slots take rows 11 to 15.
    const auto row = static_cast<std::int16_t>(10 + k);
    // Appended piece by piece: GCC 12 takes a literal put in front of a
    // temporary string for an overlapping copy (a false -Wrestrict).
    std::string place = " ";
    place += std::to_string(k);
    place += ':';
    devices::GPRINTFG(place, row, 7, services::kMagenta, services::kBlack);
    devices::GPRINTFG(table[k].initials, row, 11, services::kWhite, services::kBlack);
    devices::GPRINTFG(table[k].score, row, 18, services::kWhite, services::kBlack);
    devices::GPRINTFG("LEVEL " + table[k].level, row, 26, services::kWhite, services::kBlack);
  }
}

void showTopScores() {
  saveDialogBackground();
  game::frameWindow(5, 7, 18, 35, services::kMagenta, services::kBlack, services::kBlack, "");
  std::int16_t readable = 0;
  devices::FEXISTS(kScoreFile, readable);
  if (readable != 0) {
    ScoreTable table;
    // The result is not checked: a damaged file still yields its readable records followed by
    // defaults, and the view writes nothing back.
    readScoreTable(table);
    drawScoreRows(table);
  } else {
    devices::GPRINTFG("NO SCORES ON RECORD", 10, 12, services::kMagenta, services::kBlack);
  }
  devices::GPRINTFG("[ Press Any Key ]", 17, 13, services::kCyan, services::kBlack);
  devices::KEYFLUSH();
  waitForAnyKey();
  restoreDialogBackground();
}

}  // namespace screens
