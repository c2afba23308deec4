/*
 * Checks the display services on a simulated machine: each test runs its body on the graphics
 * screen inside simulate and looks at pixels through readPixel, or at the raw text buffer and
 * display record through host::machine(). Counts over every pixel prove that a draw touches its
 * intended pixels and no others. The refusal cases instead expect the body to stop and compare the
 * report that the run-time error leaves.
 */
#include "services/display.hpp"

#include <gtest/gtest.h>

#include "services/video_memory.hpp"
#include "tests/support/simulate.hpp"

namespace services {
namespace {

using host::sim::simulate;

// Scans every pixel, so a count shows both that a shape was drawn and that nothing outside it
// changed.
int countColour(int colour) {
  int n = 0;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) n += readPixel(x, y) == colour;
  }
  return n;
}

// Runs body on a fresh graphics screen; returns the run-time error, if any.
// The test fails unless body ends as expected.
std::string onGraphics(const std::function<void()>& body,
                       host::sim::BodyEnds expected = host::sim::BodyEnds::Returning) {
  return simulate(
             [&] {
               setScreenMode(kGraphicsScreen);
               body();
             },
             host::sim::kWholeDayScript, expected)
      .error;
}

TEST(Display, ModeSetClearsOnlyWhenTheModeChanges) {
  onGraphics([] {
    EXPECT_EQ(readPixel(0, 0), 0);
    setPixel(10, 10, 2);
    setScreenMode(kGraphicsScreen);
    EXPECT_EQ(readPixel(10, 10), 2);
    setScreenMode(kTextScreen);
    // Leaving graphics and coming back is a real change, so the screen is cleared and the drawing
    // colour reset.
    setScreenMode(kGraphicsScreen);
    EXPECT_EQ(readPixel(10, 10), 0);
    EXPECT_EQ(host::machine().display.drawColour, 3);
  });
}

TEST(Display, FilledBoxesCoverTheirCornersAndClip) {
  onGraphics([] {
    drawLine(0, 0, 3, 3, 2, kFilledBox);
    // Both corners are included: 4 by 4 = 16 pixels.
    EXPECT_EQ(countColour(2), 16);
    EXPECT_EQ(readPixel(3, 3), 2);
    EXPECT_EQ(readPixel(4, 3), 0);
    drawLine(150, 174, 319, 199, 1, kFilledBox);
    // x 150-319 and y 174-199 inclusive: 170 columns by 26 rows.
    EXPECT_EQ(countColour(1), 170 * 26);
    drawLine(310, 190, 400, 300, 3, kFilledBox);  // clipped at the edges
    EXPECT_EQ(readPixel(319, 199), 3);
    drawLine(-50, -50, -10, -10, 3, kFilledBox);  // wholly off the screen
    // (0,0) still holds colour 2 from the first box.
    EXPECT_EQ(readPixel(0, 0), 2);
  });
}

TEST(Display, BoxesFromEveryPlaceInAByteCoverTheirPixelsOnly) {
  onGraphics([] {
    for (const int kind : {kBox, kFilledBox}) {
      // Left edges 64-71 with widths 1-11 place both edges at every position within an 8-pixel
      // span; each pass first repaints the whole screen with colour 2.
      for (int left = 64; left < 72; ++left) {
        for (int width = 1; width <= 11; ++width) {
          drawLine(0, 0, 319, 199, 2, kFilledBox);
          const int right = left + width - 1;
          // Corners are passed bottom-right first, so the box must order them itself.
          drawLine(right, 53, left, 50, 1, kind);
          for (int y = 48; y < 56; ++y) {
            for (int x = 56; x < 90; ++x) {
              const bool inside = x >= left && x <= right && y >= 50 && y <= 53;
              const bool edge = x == left || x == right || y == 50 || y == 53;
              const bool drawn = inside && (kind == kFilledBox || edge);
              ASSERT_EQ(readPixel(x, y), drawn ? 1 : 2)
                  << "kind " << kind << " left " << left << " width " << width << " at " << x << ","
                  << y;
            }
          }
        }
      }
    }
    // Boxes through the screen's edges keep only the sides on it.
    drawLine(0, 0, 319, 199, 0, kFilledBox);
    drawLine(-5, 190, 321, 205, 3, kBox);
    // Only the top row at y 190 is on the screen; the bottom lies below 199 and the side columns
    // -5 and 321 are off, leaving 320 pixels.
    EXPECT_EQ(countColour(3), 320);
    EXPECT_EQ(readPixel(0, 190), 3);
    EXPECT_EQ(readPixel(319, 190), 3);
    EXPECT_EQ(readPixel(0, 191), 0);
    drawLine(317, -3, 330, 2, 1, kBox);
    EXPECT_EQ(countColour(1), 3 + 2);  // the bottom, and the left side above it
    EXPECT_EQ(readPixel(317, 1), 1);
    EXPECT_EQ(readPixel(318, 2), 1);
  });
}

TEST(Display, BoxesAndLinesIncludeEveryEndPoint) {
  onGraphics([] {
    drawLine(40, 30, 10, 20, 1, kBox);  // corners in either order
    // The top and bottom rows span x 10-40, 31 pixels each; the sides cover rows 21-29, 9 pixels
    // each.
    EXPECT_EQ(countColour(1), 2 * 31 + 2 * 9);
    EXPECT_EQ(readPixel(10, 20), 1);
    EXPECT_EQ(readPixel(40, 30), 1);
    EXPECT_EQ(readPixel(25, 25), 0);
    // A one-pixel box draws its top and bottom on the same pixel and has no sides.
    drawLine(100, 100, 100, 100, 2, kBox);
    EXPECT_EQ(countColour(2), 1);
    drawLine(0, 199, 319, 0, 3, kLine);
    // The line runs 319 across and 199 down, so it has one pixel per column: 320.
    EXPECT_EQ(countColour(3), 320);
    EXPECT_EQ(readPixel(0, 199), 3);
    EXPECT_EQ(readPixel(319, 0), 3);
    drawLine(-10, 50, 10, 50, -1, kLine);  // the drawing colour, clipped
    EXPECT_EQ(readPixel(0, 50), 3);
    EXPECT_EQ(readPixel(10, 50), 3);
  });
}

TEST(Display, PixelsOffTheScreenReadMinusOne) {
  onGraphics([] {
    EXPECT_EQ(readPixel(-1, 0), -1);
    EXPECT_EQ(readPixel(320, 0), -1);
    EXPECT_EQ(readPixel(0, 200), -1);
    EXPECT_EQ(readPixel(0, -1), -1);
    setPixel(5, 6, 5);  // colours 4-255 draw 3
    EXPECT_EQ(readPixel(5, 6), 3);
    setPixel(-1, 0, 3);
    setPixel(320, 199, 3);
    // Both off-screen setPixel calls are dropped without error, leaving only the pixel at (5,6).
    EXPECT_EQ(countColour(3), 1);
  });
}

TEST(Display, RefusalsEndTheProgram) {
  struct Case {
    const char* name;
    std::function<void()> call;
    const char* report;
  };
  // Each call must stop the body; the report names the error kind and the place passed to fail,
  // and 32767.5 hits the overflow bound exactly.
  const Case cases[] = {
      {"kind 3", [] { drawLine(0, 0, 5, 5, 1, 3); },
       "Illegal function call in module PELKAR   at address drawLine"},
      {"negative radius", [] { drawCircle(10, 10, -1, 1); },
       "Illegal function call in module PELKAR   at address drawCircle"},
      {"huge radius", [] { drawCircle(10, 10, 32767.5, 1); },
       "Overflow in module PELKAR   at address drawCircle"},
      {"mode 2", [] { setScreenMode(2); },
       "Illegal function call in module PELKAR   at address setScreenMode"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(onGraphics(c.call, host::sim::BodyEnds::Stopped), c.report) << c.name;
  }
}

TEST(Display, CirclesKeepTheirRadiiAndClip) {
  onGraphics([] {
    drawCircle(100, 100, 12, 2);
    // Horizontal radius 12, vertical 12 x 213 / 256 = 9.
    EXPECT_EQ(readPixel(112, 100), 2);
    EXPECT_EQ(readPixel(88, 100), 2);
    EXPECT_EQ(readPixel(100, 91), 2);
    EXPECT_EQ(readPixel(100, 109), 2);
    // Only the outline is drawn: the centre and the points just past each radius stay 0.
    EXPECT_EQ(readPixel(100, 100), 0);
    EXPECT_EQ(readPixel(113, 100), 0);
    EXPECT_EQ(readPixel(100, 90), 0);
    drawCircle(2, 2, 6, 1);  // near the corner: only what is on the screen
    EXPECT_EQ(readPixel(8, 2), 1);
    EXPECT_EQ(readPixel(2, 6), 1);  // vertical radius 6 x 213 / 256 = 4
    drawCircle(50, 50, 0, 3);
    // Radius 0 gives a flat ellipse of one pixel.
    EXPECT_EQ(countColour(3), 1);
  });
}

TEST(Display, PrintTextOnBothScreens) {
  onGraphics([] {
    locateCursor(10, 29);
    printText("A", false);
    // Glyph A's top row is 30h: pixels 2 and 3 of the cell.
    EXPECT_EQ(readPixel(224 + 2, 72), 3);
    EXPECT_EQ(readPixel(224 + 1, 72), 0);
    // Printing one character moves the cursor on one column.
    EXPECT_EQ(host::machine().display.cursorColumn, 30);
    setScreenMode(kTextScreen);
    setTextWidth(80);
    setTextColour(23, 1);
    clearScreen();
    locateCursor(2, 3);
    printText("Hi", true);
    const auto& text = host::machine().text;
    EXPECT_EQ(text[(80 + 2) * 2], 'H');
    // Foreground 23 sets the blink bit 0x80 and colour 7; background 1 gives 0x10.
    EXPECT_EQ(text[(80 + 2) * 2 + 1], 0x80 | 0x10 | 7);
    EXPECT_EQ(text[1], 0x80 | 0x10 | 7);  // cleared cells take the current colours
    // endLine puts the cursor at column 1 of the next row.
    EXPECT_EQ(host::machine().display.cursorRow, 3);
    EXPECT_EQ(host::machine().display.cursorColumn, 1);
  });
}

}  // namespace
}  // namespace services
