/*
 * Maps the pointer to grid cells and places queued pieces there. placePiece refuses clicks off the
 * grid, on the start cell, on obstacles, on wet pieces or past the queue's room. It blasts a dry
 * pipe it replaces, calling stepFlow throughout so the liquid keeps moving, then lays the next
 * queued piece and redraws the queue.
 */
#include "game/placing.hpp"

#include "devices/clock.hpp"
#include "devices/mouse.hpp"
#include "game/flow.hpp"
#include "game/grid.hpp"
#include "game/level.hpp"
#include "game/random_draws.hpp"
#include "game/sounds.hpp"
#include "game/sparks.hpp"
#include "game/state.hpp"
#include "services/display.hpp"

namespace game {
namespace {

using services::readPixel;

// Both pixels of a pair, relative to the cell's top-left corner, are liquid.
bool liquidAt(int left, int top, int dx1, int dy1, int dx2, int dy2) {
  return readPixel(left + dx1, top + dy1) == services::kCyan &&
         readPixel(left + dx2, top + dy2) == services::kCyan;
}

// Sets a pixel somewhere in the cell's inside, dx 1..w and dy 1..h.
void scatter(int left, int top, int w, int h, int colour) {
  const int dx = drawNumber(w, 1);
  const int dy = drawNumber(h, 1);
  services::setPixel(left + dx, top + dy, colour);
}

// One of the 500 spark steps of a blast: the liquid moves on at seven of them.
void blastStep(int i) {
  if (i == 50 || i == 100 || i == 200 || i == 300 || i == 400) stepFlow();
  if (i == 350 || i == 450) stepFlow();
}

}  // namespace

int mousePixelX(int mouseX) {
  // Odd x rounds to whichever of half and half + 1 is even: 81 gives 40, 83 gives 42, 627 gives
  // 314.
  const int half = mouseX >> 1;
  if ((mouseX & 1) == 0) return half;
  return (half & 1) == 0 ? half : half + 1;
}

void trackCursor() {
  Int mx = 0, my = 0;
  devices::MOUSEXY(mx, my);
  const int x = mousePixelX(mx);
  for (int col = 1; col <= grid::kColumns; ++col) {
    if (cellLeft[col] < x && x < cellLeft[col + 1]) cursorCol = static_cast<Int>(col);
  }
  for (int row = 1; row <= grid::kRows; ++row) {
    if (cellTop[row] < my && my < cellTop[row + 1]) cursorRow = static_cast<Int>(row);
  }
  const int left = cellLeft[cursorCol], top = cellTop[cursorRow];
  // The cell is saved, framed for one tick and restored, so the frame never stays on the grid.
  services::captureImage(left, top, left + 24, top + 20, cursorSaveImage);
  services::drawLine(left + 1, top + 1, left + 23, top + 19, services::kBlack, services::kBox);
  services::drawLine(left, top, left + 24, top + 20, services::kBlack, services::kBox);
  devices::WAITTICK(1);
  services::putImage(left, top, cursorSaveImage, services::kPutStore);
}

void placePiece() {
  int col = 0, row = 0;
  Int mx = 0, my = 0;
  devices::MOUSEXY(mx, my);
  const int x = mousePixelX(mx);
  // Here a cell's left edge belongs to that cell, and col stays 0 when the pointer is off the
  // grid.
  for (int c = 1; c <= grid::kColumns && col == 0; ++c) {
    if (cellLeft[c] <= x && x < cellLeft[c + 1]) col = c;
  }
  for (int r = 1; r <= grid::kRows && row == 0; ++r) {
    if (cellTop[r] <= my && my < cellTop[r + 1]) row = r;
  }
  if (col == 0 || row == 0) {
    beepIfSound();
    return;
  }
  if (col == startCol && row == startRow) {
    beepIfSound();
    beepIfSound();
    return;
  }
  const int left = cellLeft[col], top = cellTop[row];
  // A magenta corner pixel marks an obstacle. A cyan pair at the centre or at any of the four
  // openings means liquid has reached the piece.
  if (readPixel(left + 1, top + 1) == services::kMagenta || liquidAt(left, top, 12, 10, 13, 10) ||
      liquidAt(left, top, 0, 10, 0, 11) || liquidAt(left, top, 23, 10, 23, 11) ||
      liquidAt(left, top, 12, 0, 13, 0) || liquidAt(left, top, 12, 21, 13, 21)) {
    beepIfSound();
    return;
  }
  // The queue display reads four entries ahead of the last piece placed, and
  // the queue has room up to entry 200: once 196 pieces are placed in a
  // level, further clicks are refused.
  if (queuePos >= kQueueRoom - 4) {
    beepIfSound();
    return;
  }
  // A black centre means a dry pipe already lies here, and it is blasted before being replaced.
  if (readPixel(left + 12, top + 10) == services::kBlack) {
    toneIfSound(200, 0.5);
    blastReplacedPiece(col, row);
  }
  // queuePos advances first, so a level's first placement takes entry 1.
  queuePos = static_cast<Int>(queuePos + 1);
  const int kind = pieceQueue[queuePos];
  if (kind >= 1 && kind <= 7) putCell(pipeImage[kind], col, row);
  // 2 * left + 10 mouse units is pixel left + 5, so the pointer stays on the cell just filled.
  devices::MOUSEPUT(static_cast<Int>(2 * left + 10), static_cast<Int>(top + 10));
  drawQueue();
}

void blastReplacedPiece(int col, int row) {
  const int left = cellLeft[col], top = cellTop[row];
  const int cx = left + 12, cy = top + 10;
  for (int radius = 2; radius <= 12; radius += 2) {
    services::drawCircle(cx, cy, radius, services::kWhite);
    devices::WAITTICK(1);
    services::drawCircle(cx, cy, radius, services::kMagenta);
    // stepFlow runs 29 times in all: 2 per ring over 6 rings, then 1 + 7 + 1 + 7 + 1 around the
    // two 500-step loops.
    stepFlow();
    services::drawCircle(cx, cy, radius, services::kCyan);
    toneIfSound(200, 0.1);
    services::drawCircle(cx, cy, radius, services::kWhite);
    devices::WAITTICK(1);
    stepFlow();
  }
  blastTune();
  stepFlow();
  for (int i = 1; i <= 500; ++i) {
    blastStep(i);
    scatter(left, top, 24, 20, services::kMagenta);
  }
  stepFlow();
  for (int i = 1; i <= 500; ++i) {
    blastStep(i);
    whiteOrCyanSpark(left, top);
  }
  stepFlow();
}

}  // namespace game
