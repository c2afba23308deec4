#include "devices/text_output.hpp"

#include <gtest/gtest.h>

#include "services/display.hpp"
#include "tests/support/simulate.hpp"

namespace devices {
namespace {

using host::sim::simulate;
using services::readPixel;

// The 64 pixels of a graphics-screen cell, row by row.
std::vector<int> cell(int row, int column) {
  std::vector<int> pixels;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x)
      pixels.push_back(readPixel(8 * (column - 1) + x, 8 * (row - 1) + y));
  }
  return pixels;
}

TEST(TextOutput, GprintDrawsGlyphsInTwoColours) {
  simulate([] {
    services::setScreenMode(services::kGraphicsScreen);
    services::drawLine(0, 0, 319, 199, 2, services::kFilledBox);
    const auto before = host::machine().video;
    GPRINT("", 1, 1, 3, 1, 0);
    EXPECT_EQ(host::machine().video, before);
    GPRINT("A ", 3, 5, 7, 5, 0);  // colours 4-7 draw as 0-3
    const auto a = cell(3, 5);
    // Glyph A: 30 78 CC CC FC CC CC 00.
    const int rows[8] = {0x30, 0x78, 0xCC, 0xCC, 0xFC, 0xCC, 0xCC, 0x00};
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) EXPECT_EQ(a[y * 8 + x], (rows[y] & (0x80 >> x)) ? 3 : 1);
    }
    EXPECT_EQ(cell(3, 6), std::vector<int>(64, 1));  // a space is all background
    GPRINT("AB", 4, 1, 2, 2, 0);
    EXPECT_EQ(cell(4, 1), std::vector<int>(64, 2));
    GPRINTFG(" ", 5, 40, 3, 0);
    EXPECT_EQ(cell(5, 40), std::vector<int>(64, 0));
    EXPECT_EQ(cell(5, 39), std::vector<int>(64, 2));
    GPRINT(std::string(1, '\xDA'), 6, 1, 3, 0, 1);  // from the program's own half
    EXPECT_EQ(cell(6, 1)[4 * 8 + 3], 3);            // glyph 218 row 4 is 1F
    EXPECT_EQ(cell(6, 1)[4 * 8 + 2], 0);
  });
}

TEST(TextOutput, GprintLeavesOutWhatFallsOffTheScreen) {
  simulate([] {
    services::setScreenMode(services::kGraphicsScreen);
    services::drawLine(0, 0, 319, 199, 2, services::kFilledBox);
    GPRINT("AA", 25, 40, 3, 1, 1);  // the second A past the right edge
    EXPECT_EQ(cell(25, 40)[4 * 8], 3);
    EXPECT_EQ(cell(25, 40)[7 * 8], 1);
    const auto drawn = host::machine().video;
    GPRINT("AAA", 26, 1, 3, 1, 1);  // below the bottom
    GPRINT("AAA", 0, -2, 3, 1, 1);  // above the top
    GPRINT("A", 3, 0, 3, 1, 1);     // left of the left edge
    EXPECT_EQ(host::machine().video, drawn);
    GPRINT("AA", 3, 0, 3, 1, 1);  // the second A in the first cell
    EXPECT_EQ(cell(3, 1)[4 * 8], 3);
    EXPECT_EQ(cell(3, 1)[7 * 8], 1);
    EXPECT_EQ(cell(3, 2), std::vector<int>(64, 2));
  });
}

TEST(TextOutput, NoWaitFlagPacesEveryWriteByAScanLine) {
  simulate([] {
    services::setScreenMode(services::kGraphicsScreen);
    GPRINT("ABC", 1, 1, 3, 0, 1);
    EXPECT_EQ(host::now(), 0);
    GPRINT("ABC", 1, 1, 3, 0, 0);
    EXPECT_EQ(host::now(), 24 * host::kScanLine);  // eight glyph rows of three characters
    VPRINTA("xy", 1, 1, 7, 0, 0);
    VATTRBOX(1, 1, 2, 3, 7, 0, 0);
    EXPECT_EQ(host::now(), (24 + 2 + 6) * host::kScanLine);
  });
}

TEST(TextOutput, TextScreenWrites) {
  simulate([] {
    services::setScreenMode(services::kTextScreen);
    auto& text = host::machine().text;
    VATTRBOX(2, 3, 3, 5, 0x1F, 0, 0);  // white on blue
    VPRINT("Hey", 2, 3, 0, 0);
    EXPECT_EQ(text[(80 + 2) * 2], 'H');
    EXPECT_EQ(text[(80 + 2) * 2 + 1], 0x1F);
    EXPECT_EQ(text[(80 + 4) * 2 + 1], 0x1F);
    EXPECT_EQ(text[(80 + 5) * 2 + 1], 0x07);  // outside the box
    VPRINTA("z", 25, 80, 0x4E, 0, 0);
    EXPECT_EQ(text[3998], 'z');
    EXPECT_EQ(text[3999], 0x4E);
    VPRINTA("q", 1, 1, 0x70, 1, 0);  // page 1 is not shown
    EXPECT_EQ(text[0], ' ');
    EXPECT_EQ(text[4096], 'q');
  });
}

TEST(TextOutput, MakeattrValues) {
  const std::int16_t cases[][3] = {{1, 7, 113}, {7, 1, 23}, {8, 0, 8}, {17, 0, 129}, {31, 7, 255}};
  for (const auto& c : cases) {
    std::int16_t attribute = -1;
    MAKEATTR(c[0], c[1], attribute);
    EXPECT_EQ(attribute, c[2]) << c[0] << " on " << c[1];
  }
}

}  // namespace
}  // namespace devices
