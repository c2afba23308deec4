/*
 * Lays out a level through the shared game state. startLevel bumps the level, fills the piece
 * queue, picks and draws the start piece, scatters obstacles, draws the status strip and the
 * queue, and drops pending input. Only then does it zero the per-level counters. drawQueue also
 * runs after each placed piece.
 */
#include "game/level.hpp"

#include <vector>

#include "devices/clock.hpp"
#include "devices/keyboard.hpp"
#include "devices/mouse.hpp"
#include "game/grid.hpp"
#include "game/random_draws.hpp"
#include "game/sounds.hpp"
#include "game/state.hpp"
#include "game/status_line.hpp"
#include "game/windows.hpp"
#include "services/display.hpp"
#include "services/time_of_day.hpp"
#include "windows/utilities.hpp"

namespace game {
namespace {

// Fills entries 1..154: fourteen blocks of four free draws and a shuffled 1..7.
void fillQueue() {
  pieceQueue.fill(0);
  // Each block adds 4 + 7 = 11 entries, so k covers 1..154. Later entries stay 0, and drawQueue
  // and placePiece draw only kinds 1..7.
  int k = 1;
  for (int block = 1; block <= 14; ++block) {
    for (int i = 0; i < 4; ++i) {
      reseedFromSeconds();
      pieceQueue[k++] = static_cast<Int>(drawNumber(7, 1));
    }
    std::vector<Int> shuffled;
    windows::NUMBERS(7, shuffled);
    for (int i = 1; i <= 7; ++i) pieceQueue[k++] = shuffled[i];
  }
}

// Puts the start piece and moves the pointer into the cell its outlet faces.
void placeStartPiece() {
  putCell(startImage[startDir], startCol, startRow);
  flowDir = startDir;
  Int x = 0, y = 0;
  switch (startDir) {
    case kUp:
      // The mouse's x counts two units a pixel (see mousePixelX), so the pixel column is doubled.
      // The pointer lands in the neighbour cell that the outlet faces.
      x = static_cast<Int>(2 * cellLeft[startCol] + 6);
      y = static_cast<Int>(cellTop[startRow - 1] + 6);
      break;
    case kRight:
      x = static_cast<Int>(2 * cellLeft[startCol + 1] + 12);
      y = static_cast<Int>(cellTop[startRow] + 6);
      break;
    case kDown:
      x = static_cast<Int>(2 * cellLeft[startCol] + 6);
      y = static_cast<Int>(cellTop[startRow + 1] + 6);
      break;
    default:
      x = static_cast<Int>(2 * cellLeft[startCol - 1] + 6);
      y = static_cast<Int>(cellTop[startRow] + 6);
      break;
  }
  devices::MOUSEPUT(x, y);
}

}  // namespace

void startLevel() {
  flowState = 0;
  level = static_cast<Int>(level + 1);
  crosses = 0;
  fillQueue();

  reseedFromSeconds();
  // Columns 2..11 and rows 2..7, so all eight neighbours of the start cell lie on the grid for
  // placeStartPiece and placeObstacles.
  startCol = static_cast<Int>(drawNumber(10, 2));
  startRow = static_cast<Int>(drawNumber(6, 2));
  reseedFromSeconds();
  startDir = static_cast<Int>(drawNumber(4, 1));

  devices::MOUSELIM(32, 6, 627, 171);
  placeStartPiece();
  placeObstacles();

  services::drawLine(150, 174, 319, 199, services::kMagenta, services::kFilledBox);
  frameWindow(24, 21, 24, 39, services::kBlack, services::kCyan, services::kBlack, "");
  queuePos = 0;
  drawQueue();
  devices::KEYFLUSH();
  printScore();
  printLevel();

  // Drop every key and click that came while the level was laid out.
  for (int i = 0; i < 3; ++i) {
    Int character = 0, scan = 0, left = 0, right = 0;
    devices::KEYPOLL(-1, character, scan, left, right);
    devices::KEYFLUSH();
  }

  levelPoints = 0;
  crosses = 0;
  flowState = 0;
  // The countdown clock is taken only now, so the layout's waits (a tick per queued piece in
  // drawQueue) don't eat into the first block.
  countdownStart = services::timeText();
  flowEnded = 0;
  flowTick = 0;
  barFill = 0;
  queuePos = 0;
}

void placeObstacles() {
  if (level == 1) return;
  // Level 2 gets 4 draws, and level 9 and above get 18. Draws may repeat a cell, and the neighbour
  // clearing below erases any that landed next to the start, so fewer may remain.
  const int n = level > 9 ? 18 : 2 * level;
  for (int i = 0; i < n; ++i) {
    reseedFromSeconds();
    int col = drawNumber(12, 1);
    int row = drawNumber(8, 1);
    while (col == startCol && row == startRow) {
      col = drawNumber(12, 1);
      row = drawNumber(8, 1);
    }
    putCell(obstacleImage, col, row);
  }
  // The start piece's eight neighbours are always free.
  for (int row : {startRow - 1, startRow + 1}) {
    for (int col = startCol - 1; col <= startCol + 1; ++col) putCell(emptyCellImage, col, row);
  }
  putCell(emptyCellImage, startCol - 1, startRow);
  putCell(emptyCellImage, startCol + 1, startRow);
}

void drawQueue() {
  int x = 124;
  for (int k = queuePos + 1; k <= queuePos + 4; ++k) {
    const int kind = pieceQueue[k];
    if (kind >= 1 && kind <= 7) services::putImage(x, 176, pipeImage[kind], services::kPutStore);
    // Slots go at x 124, 68, 40, 12. The slot at 96 is skipped, leaving the magenta square that
    // clearPlayfield captures as the obstacle picture.
    if (x == 124) x -= 28;
    x -= 28;
    toneIfSound(100, 0.1);
    devices::WAITTICK(1);
  }
  services::drawLine(123, 175, 149, 197, services::kWhite, services::kBox);
}

void clearGrid() {
  for (int col = 1; col <= grid::kColumns; ++col) {
    for (int row = 1; row <= grid::kRows; ++row) putCell(emptyCellImage, col, row);
  }
}

void resetBoard() {
  clearGrid();
  services::putImage(3, 36, countdownBarImage, services::kPutStore);
  devices::WAITSEC(1);
}

}  // namespace game
