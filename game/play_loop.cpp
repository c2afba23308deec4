/*
 * Runs start-up and the play loop. startUp loads the start-up picture and cuts every game picture
 * out of it, which all later drawing relies on. playLoop repeats one pass per input poll until the
 * liquid ends. Each pass handles keys and the cursor, ticks the countdown, and makes a flow step
 * and a placement on each click, plus a paced flow step every few passes.
 */
#include "game/play_loop.hpp"

#include <string>

#include "devices/clock.hpp"
#include "devices/files.hpp"
#include "devices/keyboard.hpp"
#include "devices/mouse.hpp"
#include "devices/text_output.hpp"
#include "game/flow.hpp"
#include "game/grid.hpp"
#include "game/keys_read.hpp"
#include "game/level.hpp"
#include "game/level_end.hpp"
#include "game/placing.hpp"
#include "game/sounds.hpp"
#include "game/state.hpp"
#include "game/windows.hpp"
#include "services/display.hpp"
#include "services/images.hpp"
#include "services/program.hpp"

namespace game {
namespace {

using services::captureImage;
using services::drawLine;
using services::kFilledBox;
using services::kPutStore;
using services::putImage;

// Cuts every picture out of the start-up picture and clears the bottom strip.
void capturePictures() {
  // The liquid dot is this 3 x 3 cyan square.
  drawLine(0, 0, 2, 2, services::kCyan, kFilledBox);
  captureImage(0, 0, 2, 2, liquidDotImage);
  drawLine(0, 0, 3, 3, services::kMagenta, kFilledBox);
  // The full bar is cut from the start-up picture, and resetBoard puts this copy back to refill
  // it.
  captureImage(3, 36, 7, 176, countdownBarImage);
  levelPoints = 0;
  fillGridTables();
  captureImage(15, 5, 39, 25, emptyCellImage);
  for (int k = 1; k <= 8; ++k) {
    const int left = cellLeft[k + 2], top = cellTop[7];
    captureImage(left, top, left + 24, top + 20, gameOverTiles[k]);
    putCell(emptyCellImage, k + 2, 7);
  }
  for (int k = 1; k <= 7; ++k) {
    // Pieces 1..7 sit at x 12, 40, ..., 180 and start pieces at 208..292, 28 pixels apart. The
    // slots are then blanked, except 96, which gets a magenta box.
    const int x = 12 + 28 * (k - 1);
    captureImage(x, 176, x + 24, 196, pipeImage[k]);
  }
  for (int d = 1; d <= 4; ++d) {
    const int x = 208 + 28 * (d - 1);
    captureImage(x, 176, x + 24, 196, startImage[d]);
  }
  for (int x : {208, 236, 264, 292, 12, 40, 68}) putImage(x, 176, emptyCellImage, kPutStore);
  drawLine(95, 175, 121, 197, services::kMagenta, kFilledBox);
  for (int x : {124, 152, 180}) putImage(x, 176, emptyCellImage, kPutStore);
}

// Wipes the two title areas of the start-up picture cell by cell.
void wipeTitles() {
  devices::WAITSEC(2);
  for (int column = 2; column <= 8; ++column) {
    devices::WAITTICK(3);
    putCell(emptyCellImage, column, 2);
    putCell(emptyCellImage, column, 3);
  }
  for (int column = 5; column <= 12; ++column) {
    devices::WAITTICK(3);
    putCell(emptyCellImage, column, 5);
    putCell(emptyCellImage, column, 6);
  }
}

}  // namespace

void startUp() {
  services::reportStateWith(stateJson);
  services::setScreenMode(services::kGraphicsScreen);
  devices::MOUSEON(mouseButtons);
  devices::PICLOAD("PELKAR.SCR");
  Int slow = 0;
  devices::FEXISTS("PELKAR.SLW", slow);
  // In slow mode, with flowPeriod 1, a paced step comes every second pass: flowTick goes 1, 2,
  // then back to 0.
  if (slow != 0) flowPeriod = 1;
  capturePictures();
  wipeTitles();
}

bool askForInstructions() {
  frameWindow(12, 5, 14, 37, services::kMagenta, services::kBlack, services::kWhite,
              " PELKARONDE ");
  devices::GPRINTFG("DO YOU NEED INSTRUCTIONS? (Y/N)", 13, 6, services::kCyan, services::kBlack);
  std::string answer = " ";
  readingKeysOf(kYesNo);
  devices::KEYWAIT(letterSet(kYesNoKeys), answer);
  return answer == "Y";
}

void clearPlayfield() {
  for (int row = 4; row <= grid::kRows; ++row) {
    for (int col = 1; col <= grid::kColumns; ++col) putCell(emptyCellImage, col, row);
  }
  // The obstacle picture is the magenta box left at the 96 slot, so obstacle cells read magenta at
  // their corner, which placePiece checks.
  captureImage(96, 176, 120, 196, obstacleImage);
}

void playLoop(void (*dispatchKey)()) {
  for (;;) {
    readingKeysOf(kPlay);
    Int scan = 0, middle = 0, right = 0;
    if (mouseButtons != 3) {
      devices::KEYPOLL(1, keyCode, scan, leftPresses, right);
    } else {
      devices::KEYPOLL3(1, keyCode, scan, leftPresses, middle, right);
    }
    trackCursor();
    dispatchKey();
    if (flowState == 0) tickCountdown();
    // A head at y 170 or lower on screen has reached the grid's bottom edge, so the flow ends.
    if (flowState == 2 && flowY >= 170) flowEnded = 1;
    // A click first moves the liquid one step and then places, so each click costs a step.
    if (flowEnded == 0 && leftPresses != 0) {
      stepFlow();
      placePiece();
    }
    if (flowEnded == 1) return;
    trackCursor();
    if (flowState == 1 || flowState == 2) {
      flowTick = static_cast<Int>(flowTick + 1);
      if (flowTick > flowPeriod) {
        flowTick = 0;
        stepFlow();
      }
    }
  }
}

}  // namespace game
