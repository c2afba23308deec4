/*
 * Draws the start-up picture on the graphics screen and packs it as the memory-image file the game
 * loads. Everything is painted in one pass over a magenta ground: the framed board filled with
 * empty cells, then the two title signboards and the game-over tiles over some of those cells, the
 * pipe and start pieces in the bottom strip, and the countdown bar. The empty cells must go first,
 * because the panels and tiles overwrite the cells they cover while every other cell stays the
 * plain empty cell. startupPictureFile runs the same drawing inside a fresh simulation and takes
 * the video memory while that run is still open.
 */
#include "data/picture/startup_picture.hpp"

#include "data/picture/lettering.hpp"
#include "data/picture/pieces.hpp"
#include "host/pc/machine.hpp"
#include "host/pc/memory_image.hpp"
#include "host/sim/simulation.hpp"
#include "services/display.hpp"
#include "services/program.hpp"

namespace picture {
namespace {

using services::kBlack;
using services::kCyan;
using services::kMagenta;
using services::kWhite;

void box(int x1, int y1, int x2, int y2, int colour) {
  services::drawLine(x1, y1, x2, y2, colour, services::kFilledBox);
}
void outline(int x1, int y1, int x2, int y2, int colour) {
  services::drawLine(x1, y1, x2, y2, colour, services::kBox);
}

// A black signboard over a block of cells, framed by a pipe full of liquid
// with a white coupling at each corner.
void signboard(const CellArea& area) {
  // The right and bottom edges are the pixel before the next cell's corner, so the board covers
  // its cells exactly and no further.
  const int x1 = cellLeft(area.firstColumn), y1 = cellTop(area.firstRow);
  const int x2 = cellLeft(area.lastColumn + 1) - 1, y2 = cellTop(area.lastRow + 1) - 1;
  // These layers leave a magenta edge, a cyan line one pixel in, magenta again two pixels in, and
  // black from three pixels in.
  box(x1, y1, x2, y2, kMagenta);
  outline(x1 + 1, y1 + 1, x2 - 1, y2 - 1, kCyan);
  box(x1 + 3, y1 + 3, x2 - 3, y2 - 3, kBlack);
  // Each corner gets a 5 x 5 white square holding a 3 x 3 magenta square, over the layered edge.
  for (const int x : {x1, x2 - 4}) {
    for (const int y : {y1, y2 - 4}) {
      outline(x, y, x + 4, y + 4, kWhite);
      box(x + 1, y + 1, x + 3, y + 3, kMagenta);
    }
  }
}

void drawTitle() {
  signboard(kTitleArea);
  const LetterStyle style{.scaleX = 2,
                          .scaleY = 3,
                          .upper = kWhite,
                          .lower = kCyan,
                          .splitRow = 4,
                          .shadow = kMagenta,
                          .shadowX = 2,
                          .shadowY = 2};
  const int left = cellLeft(kTitleArea.firstColumn), top = cellTop(kTitleArea.firstRow);
  const int width = cellLeft(kTitleArea.lastColumn + 1) - left;
  const int height = cellTop(kTitleArea.lastRow + 1) - top;
  const int lettering = letteringWidth("PELKARONDE", style);
  // The text is centred across the area, centred down it less one pixel.
  drawLettering(left + (width - lettering) / 2, top + (height - 9 * 3) / 2 - 1, "PELKARONDE",
                style);
}

void centredLine(int left, int width, int y, std::string_view text, int colour) {
  // Each character is taken as 8 pixels wide; for example, "LAY THE PIPES," is 14 characters, so
  // 112 pixels, starting (width - 112) / 2 from the left.
  const int x = left + (width - 8 * static_cast<int>(text.size())) / 2;
  // The magenta shadow goes down first, one pixel right and down, so the coloured text lands on
  // top of it.
  drawSmallText(x + 1, y + 1, text, kMagenta);
  drawSmallText(x, y, text, colour);
}

void drawSubtitle() {
  signboard(kSubtitleArea);
  const int left = cellLeft(kSubtitleArea.firstColumn), top = cellTop(kSubtitleArea.firstRow);
  const int width = cellLeft(kSubtitleArea.lastColumn + 1) - left;
  centredLine(left, width, top + 9, "LAY THE PIPES,", kWhite);
  centredLine(left, width, top + 25, "BEAT THE FLOW!", kCyan);
}

// The countdown bar stands in a tube at the left edge. The game drains it
// in steps of six pixels from y = 65 down to y = 178, painting x = 2..7
// magenta, so the tube's inside is magenta already. Its head, which never
// drains, carries a sand glass.
void drawCountdownBar() {
  // The white tube runs from x = 1 to 9, three rows above the full bar and four below it, leaving
  // the magenta ground at x = 2.
  outline(1, kBarTop - 3, 9, kBarBottom + 4, kWhite);
  box(kBarLeft, kBarTop, kBarRight, kBarBottom, kCyan);
  static const char* const kSandGlass[] = {
      "33333", "32223", "21112", "21112", "22122", "22322",
      "22122", "21212", "21112", "32223", "33333",
  };
  const int top = kBarTop + 9;
  // Rows 36 to 64 lie above where draining starts, so they are painted magenta here and stay
  // magenta.
  box(kBarLeft, kBarTop, kBarRight, 64, kMagenta);
  for (int row = 0; row < 11; ++row) {
    for (int column = 0; column < 5; ++column) {
      // Each digit of the sand glass strings is a colour number, found by subtracting '0'; the
      // glass fills 11 rows from y = 45.
      services::setPixel(kBarLeft + column, top + row, kSandGlass[row][column] - '0');
    }
  }
  // The white marks at x = 11 line up with the six-pixel drain steps.
  for (int y = 65; y <= 179; y += 6) services::setPixel(11, y, kWhite);
}

}  // namespace

void drawStartupPicture() {
  // The screen mode is set before any drawing so that every pixel goes onto the graphics screen.
  services::setScreenMode(services::kGraphicsScreen);
  box(0, 0, 319, 199, kMagenta);
  // The frame runs one pixel outside cell (1, 1) and through the first pixel past cell (12, 8).
  outline(cellLeft(1) - 1, cellTop(1) - 1, cellLeft(13), cellTop(9), kWhite);
  for (int column = 1; column <= game::grid::kColumns; ++column) {
    for (int row = 1; row <= game::grid::kRows; ++row)
      drawEmptyCell(cellLeft(column), cellTop(row));
  }
  drawTitle();
  drawSubtitle();
  for (int tile = 1; tile <= 8; ++tile) {
    // Tiles are counted from 1, so tile k takes letter k - 1 of GAMEOVER.
    drawLetterTile(cellLeft(signColumn(tile)), cellTop(kSignRow), kSignLetters[tile - 1]);
  }
  for (int kind = 1; kind <= kPipeKinds; ++kind) drawPipe(pipeStripLeft(kind), kStripTop, kind);
  for (int outlet = 1; outlet <= 4; ++outlet) {
    drawStartPiece(startStripLeft(outlet), kStripTop, outlet);
  }
  drawCountdownBar();
}

std::string startupPictureFile() {
  std::string file;
  host::sim::run([&file] {
    // Resetting the state first makes each call draw the same picture from the same start.
    services::resetProgramState();
    drawStartupPicture();
    // The file is taken inside the run, while the simulated machine still holds the drawing.
    file = host::videoImageFile(host::machine());
  });
  return file;
}

}  // namespace picture
