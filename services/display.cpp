/*
 * Emulates the program's screen on the host machine's display state: a 320 by 200 four-colour
 * graphics screen and a text screen of character and attribute byte pairs, switched by
 * setScreenMode. Every public call reads or changes the one record returned by display(), which
 * holds the mode, cursor, text colours, drawing colour and text width. Text goes through printText
 * and putCharacter, which draw 8 by 8 glyphs in graphics mode or store cells in text mode,
 * wrapping and scrolling through newLine. Drawing calls map colours through drawingColour and plot
 * only on-screen pixels, so off-screen coordinates are dropped silently, while bad modes, kinds,
 * colours and radii go to fail.
 */
#include "services/display.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "host/pc/font.hpp"
#include "host/pc/host.hpp"
#include "services/errors.hpp"
#include "services/video_memory.hpp"

namespace services {
namespace {

host::Display& display() {
  return host::machine().display;
}

// A colour argument of the drawing services: -1 is the drawing colour,
// 4-255 draw colour 3, anything else is refused.
int drawingColour(int colour, std::string_view place) {
  // Only -1 takes the stored drawing colour (3 after entering graphics); -2 and below fail just as
  // 256 does.
  if (colour == -1) return display().drawColour;
  if (colour < 0 || colour > 255) fail(kIllegalFunctionCall, place);
  return colour > 3 ? 3 : colour;
}

std::uint8_t textAttribute() {
  const auto& d = display();
  // Foreground bits 0-3 stay in place, its bit 4 moves up to bit 7, and the background fills bits
  // 4-6. Example: foreground 23 (16 + 7) on background 1 gives 0x80 | 0x10 | 7 = 0x97.
  return static_cast<std::uint8_t>((d.textForeground & 15) | ((d.textForeground & 16) << 3) |
                                   ((d.textBackground & 7) << 4));
}

void clearGraphics() {
  host::machine().video.fill(0);
}

void clearText(std::uint8_t attribute) {
  // Blanks every cell of the whole text buffer, whatever the text width, with the given attribute.
  host::blankTextCells(host::machine(), 0, host::kTextColumns * host::kTextRows, attribute);
}

int columns() {
  // Graphics text has 40 columns of 8-pixel glyphs across 320 pixels; this bound drives both
  // wrapping and the check in locateCursor.
  return display().mode == kGraphicsScreen ? 40 : display().textWidth;
}

// Moves everything on the screen up by one text row, blanking the last row.
void scrollUp() {
  if (display().mode == kGraphicsScreen) {
    // Rows are copied top to bottom, so each reads the row 8 below before that row is overwritten;
    // the last 8 rows read past the screen and become colour 0.
    for (int y = 0; y < host::kScreenHeight; ++y) {
      for (int x = 0; x < host::kScreenWidth; ++x) {
        plot(x, y, y + 8 < host::kScreenHeight ? pixelAt(x, y + 8) : 0);
      }
    }
  } else {
    host::scrollTextUp(host::machine(), textAttribute());
  }
}

void newLine() {
  auto& d = display();
  d.cursorColumn = 1;
  // Above the last row the cursor just moves down; on the last row the screen scrolls and the
  // cursor stays on that row.
  if (d.cursorRow < host::kTextRows) {
    ++d.cursorRow;
  } else {
    scrollUp();
  }
}

void putCharacter(std::uint8_t c) {
  auto& d = display();
  // The wrap happens before a character is drawn, so filling the last column leaves the cursor one
  // past it until another character comes.
  if (d.cursorColumn > columns()) newLine();
  if (d.mode == kGraphicsScreen) {
    const std::uint8_t* shape = host::glyph(c);
    // Cell origin in pixels: row 10, column 29 gives x 224, y 72.
    const int x0 = 8 * (d.cursorColumn - 1);
    const int y0 = 8 * (d.cursorRow - 1);
    // Each glyph byte is one 8-pixel row, set bits in colour 3 on colour 0, whatever the text
    // colours are.
    for (int gy = 0; gy < 8; ++gy) putEightPixels(x0, y0 + gy, shape[gy], 3, 0);
  } else {
    // The stride is the full text row, character byte then attribute byte; with 80-column rows,
    // row 2 column 3 is byte 164.
    const int cell = ((d.cursorRow - 1) * host::kTextColumns + (d.cursorColumn - 1)) * 2;
    host::machine().text[cell] = c;
    host::machine().text[cell + 1] = textAttribute();
  }
  ++d.cursorColumn;
}

void plotClipped(int x, int y, int colour) {
  if (onScreen(x, y)) plot(x, y, colour);
}

}  // namespace

void setScreenMode(int mode) {
  if (mode != kTextScreen && mode != kGraphicsScreen) fail(kIllegalFunctionCall, "setScreenMode");
  auto& d = display();
  // Setting the mode already shown keeps the screen, cursor and colours untouched.
  if (d.mode == mode) return;
  d.mode = mode;
  d.cursorRow = 1;
  d.cursorColumn = 1;
  if (mode == kGraphicsScreen) {
    d.drawColour = 3;
    clearGraphics();
  } else {
    d.textForeground = 7;
    d.textBackground = 0;
    d.cursorVisible = true;
    clearText(host::kPlainTextAttribute);
  }
}

int screenMode() {
  return display().mode;
}

void setTextWidth(int columnCount) {
  // The emulated adapter shows the 80-column text screen only.
  if (columnCount != 80) fail(kIllegalFunctionCall, "setTextWidth");
  display().textWidth = columnCount;
}

void clearScreen() {
  auto& d = display();
  if (d.mode == kGraphicsScreen) {
    clearGraphics();
  } else {
    // Text cells are blanked with the current colours, not the plain attribute used on entering
    // text mode.
    clearText(textAttribute());
  }
  d.cursorRow = 1;
  d.cursorColumn = 1;
}

void setTextColour(int foreground, int background) {
  if (foreground < 0 || foreground > 31 || background < 0 || background > 7) {
    fail(kIllegalFunctionCall, "setTextColour");
  }
  display().textForeground = foreground;
  display().textBackground = background;
}

void locateCursor(int row, int column) {
  // Columns are checked against columns(), so column 41 fails on the graphics screen.
  if (row < 1 || row > host::kTextRows || column < 1 || column > columns()) {
    fail(kIllegalFunctionCall, "locateCursor");
  }
  display().cursorRow = row;
  display().cursorColumn = column;
}

void hideCursor() {
  display().cursorVisible = false;
}

void printText(const std::string& text, bool endLine) {
  for (unsigned char c : text) putCharacter(c);
  if (endLine) newLine();
}

void drawLine(int x1, int y1, int x2, int y2, int colour, int kind) {
  if (kind < kLine || kind > kFilledBox) fail(kIllegalFunctionCall, "drawLine");
  const int c = drawingColour(colour, "drawLine");
  if (kind == kLine) {
    // Bresenham's line, both end points included; off-screen pixels left out.
    const int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
    const int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
    // err holds the error of both axes at once; a step may move x, y or both, giving one pixel per
    // step of the longer axis, so (0,199) to (319,0) plots 320 pixels.
    int err = dx + dy;
    for (int x = x1, y = y1;;) {
      plotClipped(x, y, c);
      if (x == x2 && y == y2) break;
      const int e2 = 2 * err;
      if (e2 >= dy) {
        err += dy;
        x += sx;
      }
      if (e2 <= dx) {
        err += dx;
        y += sy;
      }
    }
    return;
  }
  const int left = std::min(x1, x2), right = std::max(x1, x2);
  const int top = std::min(y1, y2), bottom = std::max(y1, y2);
  const int clipLeft = std::max(left, 0), clipRight = std::min(right, host::kScreenWidth - 1);
  const int clipTop = std::max(top, 0), clipBottom = std::min(bottom, host::kScreenHeight - 1);
  // A box wholly off the screen draws nothing.
  if (clipLeft > clipRight || clipTop > clipBottom) return;
  if (kind == kFilledBox) {
    for (int y = clipTop; y <= clipBottom; ++y) fillRow(y, clipLeft, clipRight, c);
    return;
  }
  // A box: its top and bottom rows, and its sides between them, where on the screen.
  if (top == clipTop) fillRow(top, clipLeft, clipRight, c);
  if (bottom == clipBottom) fillRow(bottom, clipLeft, clipRight, c);
  // Sides skip the corner rows already drawn, and a box one or two rows high has none. Example:
  // corners (317,-3) and (330,2) draw row 2 from 317 to 319 and the left side on rows 0-1, five
  // pixels.
  const int sideTop = std::max(top + 1, clipTop), sideBottom = std::min(bottom - 1, clipBottom);
  if (sideTop > sideBottom) return;
  if (left == clipLeft) fillColumn(left, sideTop, sideBottom, c);
  if (right == clipRight) fillColumn(right, sideTop, sideBottom, c);
}

void setPixel(int x, int y, int colour) {
  const int c = drawingColour(colour, "setPixel");
  plotClipped(x, y, c);
}

int readPixel(int x, int y) {
  return onScreen(x, y) ? pixelAt(x, y) : -1;
}

void drawCircle(int x, int y, double radius, int colour) {
  if (radius < 0) fail(kIllegalFunctionCall, "drawCircle");
  if (radius >= 32767.5) fail(kOverflow, "drawCircle");
  const int c = drawingColour(colour, "drawCircle");
  // The radius rounds half up; the vertical radius uses integer division, so 12 gives 9 and 6
  // gives 4.
  const long a = static_cast<long>(std::floor(radius + 0.5));  // horizontal radius
  const long b = a * 213 / 256;                                // vertical radius
  auto plot4 = [&](long px, long py) {
    plotClipped(static_cast<int>(x + px), static_cast<int>(y + py), c);
    plotClipped(static_cast<int>(x - px), static_cast<int>(y + py), c);
    plotClipped(static_cast<int>(x + px), static_cast<int>(y - py), c);
    plotClipped(static_cast<int>(x - px), static_cast<int>(y - py), c);
  };
  // Horizontal radii 0 and 1 give a vertical radius of 0; radius 0 plots only the centre pixel.
  if (b == 0) {
    // A flat ellipse is a horizontal line.
    for (long px = -a; px <= a; ++px) plotClipped(static_cast<int>(x + px), y, c);
    return;
  }
  // Midpoint ellipse: the region where the slope is above -1, then below.
  const double a2 = static_cast<double>(a * a), b2 = static_cast<double>(b * b);
  long px = 0, py = b;
  double d1 = b2 - a2 * b + 0.25 * a2;
  // d1 starts at the midpoint just below (0, b); x steps every pass, y only when that midpoint
  // lies outside the ellipse.
  while (b2 * px < a2 * py) {
    plot4(px, py);
    if (d1 < 0) {
      d1 += b2 * (2 * px + 3);
    } else {
      d1 += b2 * (2 * px + 3) + a2 * (-2 * py + 2);
      --py;
    }
    ++px;
  }
  double d2 = b2 * (px + 0.5) * (px + 0.5) + a2 * (py - 1) * (py - 1) - a2 * b2;
  // Region 2 picks up where region 1 stopped and steps y down through 0, so the points (±a, 0) on
  // the horizontal axis are plotted.
  while (py >= 0) {
    plot4(px, py);
    if (d2 > 0) {
      d2 += a2 * (-2 * py + 3);
    } else {
      d2 += b2 * (2 * px + 2) + a2 * (-2 * py + 3);
      ++px;
    }
    --py;
  }
}

}  // namespace services
