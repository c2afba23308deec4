#include "data/picture/pieces.hpp"

#include "data/picture/lettering.hpp"
#include "services/display.hpp"

namespace picture {
namespace {

using services::kBlack;
using services::kCyan;
using services::kMagenta;
using services::kWhite;

// Pixel (dx, dy) of the cell at (x, y), and filled boxes in cell coordinates.
struct Cell {
  int x, y;
  void box(int dx1, int dy1, int dx2, int dy2, int colour) const {
    services::drawLine(x + dx1, y + dy1, x + dx2, y + dy2, colour, services::kFilledBox);
  }
  void dot(int dx, int dy, int colour) const { services::setPixel(x + dx, y + dy, colour); }
};

// The stretch of pipe from the centre to each open side, and the hub, as
// boxes around the channel grown by `by` pixels. Drawn grown by 3 (the rim)
// and then by 2 (the wall), the walls of all arms join in one piece.
void drawArms(const Cell& cell, const Openings& open, int by, int colour) {
  cell.box(11 - by, 9 - by, 13 + by, 11 + by, colour);
  if (open.up) cell.box(11 - by, 0, 13 + by, 11, colour);
  if (open.down) cell.box(11 - by, 9, 13 + by, 20, colour);
  if (open.left) cell.box(0, 9 - by, 13, 11 + by, colour);
  if (open.right) cell.box(11, 9 - by, 24, 11 + by, colour);
}

// Where the pipe meets the next cell's pipe it wears a coupling: a collar
// wider than the pipe, set off from it by a white seam.
void drawCouplings(const Cell& cell, const Openings& open) {
  if (open.up) {
    cell.box(6, 0, 18, 2, kMagenta);
    cell.box(8, 3, 16, 3, kWhite);
  }
  if (open.down) {
    cell.box(6, 18, 18, 20, kMagenta);
    cell.box(8, 17, 16, 17, kWhite);
  }
  if (open.left) {
    cell.box(0, 4, 2, 16, kMagenta);
    cell.box(3, 6, 3, 14, kWhite);
  }
  if (open.right) {
    cell.box(22, 4, 24, 16, kMagenta);
    cell.box(21, 6, 21, 14, kWhite);
  }
}

// A solid magenta pipe nine pixels wide round its channels.
void drawPipeBody(const Cell& cell, const Openings& open) {
  drawArms(cell, open, 3, kMagenta);
  drawCouplings(cell, open);
  if (open.up != open.down && open.left != open.right) {
    // A bend: its outer corner, away from both open sides, rounded off.
    const int x = open.right ? 8 : 16, y = open.down ? 6 : 14;
    cell.dot(x, y, kWhite);
  }
}

// Channels run from the centre to each open side, through the centre block.
void drawChannels(const Cell& cell, const Openings& open) {
  cell.box(11, 9, 13, 11, kBlack);
  if (open.up) cell.box(11, 0, 13, 11, kBlack);
  if (open.down) cell.box(11, 9, 13, 20, kBlack);
  if (open.left) cell.box(0, 9, 13, 11, kBlack);
  if (open.right) cell.box(11, 9, 24, 11, kBlack);
}

}  // namespace

Openings pipeOpenings(int kind) {
  switch (kind) {
    case 1:
      return {.right = true, .left = true};
    case 2:
      return {.up = true, .down = true};
    case 3:
      return {.up = true, .right = true, .down = true, .left = true};
    case 4:
      return {.right = true, .down = true};
    case 5:
      return {.down = true, .left = true};
    case 6:
      return {.up = true, .right = true};
    case 7:
      return {.up = true, .left = true};
    default:
      return {};
  }
}

Openings startOpenings(int outlet) {
  return {.up = outlet == kUp,
          .right = outlet == kRight,
          .down = outlet == kDown,
          .left = outlet == kLeft};
}

void drawEmptyCell(int x, int y) {
  const Cell cell{x, y};
  // White ground, set off from the next cells by a dotted line on the right
  // and below.
  cell.box(0, 0, 24, 20, kWhite);
  for (int dx = 0; dx <= 24; dx += 2) cell.dot(dx, 20, kMagenta);
  for (int dy = 0; dy <= 20; dy += 2) cell.dot(24, dy, kMagenta);
}

void drawPipe(int x, int y, int kind) {
  const Cell cell{x, y};
  const Openings open = pipeOpenings(kind);
  drawEmptyCell(x, y);
  drawPipeBody(cell, open);
  if (kind == 3) {
    // Where the two pipes of the cross meet: a junction box with rounded
    // corners.
    cell.box(6, 4, 18, 16, kMagenta);
    for (const int dx : {6, 18}) {
      for (const int dy : {4, 16}) cell.dot(dx, dy, kWhite);
    }
  }
  drawChannels(cell, open);
}

void drawStartPiece(int x, int y, int outlet) {
  const Cell cell{x, y};
  const Openings open = startOpenings(outlet);
  drawEmptyCell(x, y);
  // The tank the liquid comes from: a magenta drum with rounded corners and
  // a glint, a white valve ring round its centre, and its outlet pipe.
  drawArms(cell, open, 3, kMagenta);
  cell.box(4, 3, 20, 17, kMagenta);
  for (const int dx : {4, 20}) {
    for (const int dy : {3, 17}) cell.dot(dx, dy, kWhite);
  }
  cell.box(6, 4, 18, 4, kWhite);
  cell.box(5, 5, 5, 15, kWhite);
  services::drawLine(x + 8, y + 6, x + 16, y + 14, kWhite, services::kBox);
  drawCouplings(cell, open);
  drawChannels(cell, open);
}

void drawLetterTile(int x, int y, char letter) {
  const Cell cell{x, y};
  cell.box(0, 0, 24, 20, kBlack);
  services::drawLine(x, y, x + 24, y + 20, kWhite, services::kBox);
  const LetterStyle style{.scaleX = 2,
                          .scaleY = 2,
                          .upper = kWhite,
                          .lower = kCyan,
                          .splitRow = 4,
                          .shadow = kMagenta,
                          .shadowX = 1,
                          .shadowY = 1};
  const int width = letteringWidth(std::string(1, letter), style);
  drawLettering(x + (25 - width) / 2, y + 1, std::string(1, letter), style);
}

}  // namespace picture
