/*
 * Closes a level: a sound, a 75-point charge for each dry pipe, at most one cross bonus, then the
 * pass test. A passed level also has its grid reset for the next.
 */
#include "game/level_end.hpp"

#include "devices/clock.hpp"
#include "devices/text_output.hpp"
#include "game/grid.hpp"
#include "game/level.hpp"
#include "game/sounds.hpp"
#include "game/sparks.hpp"
#include "game/state.hpp"
#include "game/status_line.hpp"
#include "game/windows.hpp"
#include "services/display.hpp"

namespace game {
namespace {

constexpr int kLastLevel = 99;

// The falling sweep and then the rising sweep, or as long a silence.
void endSound() {
  if (soundOff == 0) {
    for (int frequency = 600; frequency >= 100; frequency -= 10) {
      toneIfSound(frequency, 0.2);
      devices::WAITTICK(1);
    }
    for (int frequency = 100; frequency <= 300; frequency += 20) {
      toneIfSound(frequency, 0.1);
      devices::WAITTICK(1);
    }
  } else {
    for (int i = 0; i < 61; ++i) devices::WAITTICK(1);
  }
}

void payCrossBonus() {
  int amount = 0;
  const char* message = nullptr;
  // Only the highest tier is paid, and crosses resets only when one is. Below 4 nothing changes.
  if (crosses >= 12) {
    amount = 5000;
    message = "BONUS 5000 FOR 12 CROSSES";
  } else if (crosses >= 8) {
    amount = 3000;
    message = "BONUS 3000 FOR EIGHT CROSSES";
  } else if (crosses >= 4) {
    amount = 1000;
    message = "BONUS 1000 FOR FOUR CROSSES";
  } else {
    return;
  }
  levelPoints += amount;
  score += amount;
  crosses = 0;
  frameWindow(12, 5, 14, 38, services::kMagenta, services::kBlack, services::kBlack, "");
  devices::GPRINTFG(message, 13, 6, services::kCyan, services::kBlack);
  showScoreWithTune();
  devices::WAITSEC(2);
}

}  // namespace

bool endLevel() {
  endSound();
  penalizeDryPipes();
  payCrossBonus();
  // Level 1 needs 210 level points and a score of 150, level 98 needs 1180 and 14700, and level 99
  // never passes.
  if (levelPoints < 10.0 * level + 200 || score < 150.0 * level || level >= kLastLevel) {
    return false;
  }
  resetBoard();
  return true;
}

void penalizeDryPipes() {
  for (int col = 1; col <= grid::kColumns; ++col) {
    for (int row = 1; row <= grid::kRows; ++row) {
      // A black centre pixel marks a laid pipe the liquid never filled.
      if (services::readPixel(cellLeft[col] + 12, cellTop[row] + 10) == services::kBlack)
        blastDryPipe(col, row);
    }
  }
}

void blastDryPipe(int col, int row) {
  for (int i = 0; i < 130; ++i) whiteOrCyanSpark(cellLeft[col], cellTop[row]);
  putCell(emptyCellImage, col, row);
  score -= 75;
  levelPoints -= 75;
  toneIfSound(500, 0.6);
  // Only the score is floored: levelPoints can go below zero.
  if (score <= 0) score = 0;
  printScore("  ");
}

void showScoreWithTune() {
  printScore();
  crossTune();
}

}  // namespace game
