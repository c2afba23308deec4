/*
 * Checks the screen copies in the simulation. GSAVE and GRESTORE move the displayed graphics
 * memory to and from a block of 8000 two-byte words, and RECTSIZE counts a rectangle's cells.
 * PAGECLR and PAGEPUT compose a text page in memory, RECTGET copies a rectangle of a page into a
 * block, and RECTPUT writes a block into text memory. The time read from host::now shows whether a
 * call waited: a no-wait flag of 0 paces every copy by one scan line, and -1 copies at once.
 */
#include "devices/screen_copies.hpp"

#include <gtest/gtest.h>

#include "host/pc/host.hpp"
#include "services/display.hpp"
#include "tests/support/simulate.hpp"

namespace devices {
namespace {

using host::sim::simulate;

// Every pixel of the screen, row by row.
std::vector<int> pixels() {
  // Row by row over the 320 by 200 screen, so two captures compare equal only when every pixel
  // matches.
  std::vector<int> all;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) all.push_back(services::readPixel(x, y));
  }
  return all;
}

// Byte `which` of a text cell (0 the character, 1 its attribute), with rows and columns counted
// from 1: row 11, column 71 of page 0 is cell 10 * 80 + 70 = 870, at bytes 1740 and 1741.
std::uint8_t textByte(int page, int row, int column, int which) {
  return host::machine()
      .text[page * host::kTextPageBytes + ((row - 1) * 80 + column - 1) * 2 + which];
}

TEST(ScreenCopies, SaveDrawRestoreGivesBackEveryPixel) {
  simulate([] {
    services::setScreenMode(services::kGraphicsScreen);
    for (int y = 0; y < 200; ++y) {
      // The pattern uses all four colours and changes along both axes, so a restore that shifted,
      // swapped or dropped rows would not match.
      for (int x = 0; x < 320; ++x) services::setPixel(x, y, (x * 3 + y * 5 + x * y) % 4);
    }
    const auto before = pixels();
    ScreenBlock block{};
    GSAVE(block, -1);
    EXPECT_EQ(host::now(), 0);  // at once
    services::drawLine(0, 0, 319, 199, 2, services::kFilledBox);
    EXPECT_NE(pixels(), before);
    GRESTORE(block, 0);
    EXPECT_EQ(pixels(), before);
    EXPECT_EQ(host::now(), 8000 * host::kScanLine);  // one scan line per two-byte copy
  });
}

TEST(ScreenCopies, TheBlockHoldsTheEvenRowsThenTheOddRows) {
  simulate([] {
    auto& video = host::machine().video;
    // Each byte's value comes from its own index, so every saved word can be traced back to where
    // it was read.
    for (int i = 0; i < host::kVideoBytes; ++i) video[i] = static_cast<std::uint8_t>(i * 7);
    ScreenBlock block{};
    GSAVE(block, 1);
    EXPECT_EQ(static_cast<std::uint16_t>(block[0]), video[0] | video[1] << 8);
    EXPECT_EQ(static_cast<std::uint16_t>(block[3999]), video[7998] | video[7999] << 8);
    // Word 4000 starts the odd rows, read from byte 8192; bytes 8000 to 8191 are skipped.
    EXPECT_EQ(static_cast<std::uint16_t>(block[4000]), video[8192] | video[8193] << 8);
    EXPECT_EQ(static_cast<std::uint16_t>(block[7999]), video[16190] | video[16191] << 8);
    // The undisplayed stretches are neither saved nor restored.
    video.fill(0);
    GRESTORE(block, -1);
    EXPECT_EQ(video[8000], 0);
    EXPECT_EQ(video[16383], 0);
    // Byte 16191, the last one saved, comes back from the block.
    EXPECT_EQ(video[16191], static_cast<std::uint8_t>(16191 * 7));
  });
}

TEST(ScreenCopies, RectangleSizes) {
  const struct {
    std::int16_t top, left, bottom, right, cells;
  } cases[] = {
      {1, 1, 25, 80, 2000}, {5, 7, 5, 7, 1},   {3, 1, 2, 80, -1},
      {1, 5, 25, 4, -1},    {-1, 1, 1, 1, -1},  // compared unsigned: -1 is 65535
      {2, 2, 24, 79, 1794},
  };
  // A rectangle has (bottom - top + 1) * (right - left + 1) cells: rows 2 to 24 and columns 2 to
  // 79 give 23 * 78 = 1794. A bottom above the top, or a right edge left of the left one, gives
  // -1.
  for (const auto& c : cases) {
    std::int16_t cells = 0;
    RECTSIZE(c.top, c.left, c.bottom, c.right, cells);
    EXPECT_EQ(cells, c.cells) << c.top << ' ' << c.left << ' ' << c.bottom << ' ' << c.right;
  }
}

TEST(ScreenCopies, PagesAreComposedInMemory) {
  simulate([] {
    CellPage page{};
    PAGECLR(page, 23);
    for (const auto cell : page) EXPECT_EQ(cell, 32 + 23 * 256);
    // Cells are numbered (row - 1) * 80 + column - 1, so row 2, column 79 is cell 158, and the
    // third character lands in cell 160, the first of row 3.
    PAGEPUT(page, "Hi\x82", 2, 79, 0x1E);
    EXPECT_EQ(page[80 + 78], 'H' + 0x1E00);
    EXPECT_EQ(page[80 + 79], 'i' + 0x1E00);
    EXPECT_EQ(page[160], 0x82 + 0x1E00);  // runs on into the next row
    PAGEPUT(page, "", 1, 1, 0x70);
    EXPECT_EQ(page[0], 32 + 23 * 256);
    // Row 25, column 79 is cell 1998: 'X' goes there, 'Y' goes into the last cell 1999, and 'Z' is
    // dropped.
    PAGEPUT(page, "XYZ", 25, 79, 0x70);  // the cell past the page's end is left out
    EXPECT_EQ(page[1999], 'Y' + 0x7000);
    EXPECT_EQ(host::now(), 0);
  });
}

TEST(ScreenCopies, RectanglesGoRowByRowAndCellByCell) {
  simulate([] {
    CellPage page{};
    PAGECLR(page, 7);
    PAGEPUT(page, "ab", 2, 5, 0x11);
    PAGEPUT(page, "cd", 3, 5, 0x22);
    // The two spare entries stay -1: RECTGET writes only the rectangle's cells and keeps a larger
    // block's size, while an empty block is grown to fit.
    CellBlock block(6, -1);  // sized for more than it is given
    RECTGET(page, 2, 5, 3, 6, block);
    EXPECT_EQ(block, (CellBlock{'a' + 0x1100, 'b' + 0x1100, 'c' + 0x2200, 'd' + 0x2200, -1, -1}));
    CellBlock small;
    RECTGET(page, 2, 5, 3, 6, small);
    EXPECT_EQ(small.size(), 4u);

    // After the corners come the page and the no-wait flag.
    RECTPUT(block, 10, 70, 11, 71, 0, 0);
    EXPECT_EQ(host::now(), 4 * host::kScanLine);  // one scan line per cell
    EXPECT_EQ(textByte(0, 10, 70, 0), 'a');
    EXPECT_EQ(textByte(0, 10, 71, 0), 'b');
    EXPECT_EQ(textByte(0, 11, 70, 0), 'c');
    EXPECT_EQ(textByte(0, 11, 71, 1), 0x22);
    EXPECT_EQ(textByte(0, 12, 70, 0), ' ');
    RECTPUT(block, 1, 1, 1, 2, 1, -1);  // another page, at once
    EXPECT_EQ(textByte(1, 1, 2, 0), 'b');
    EXPECT_EQ(textByte(0, 1, 2, 0), ' ');
    EXPECT_EQ(host::now(), 4 * host::kScanLine);
  });
}

}  // namespace
}  // namespace devices
