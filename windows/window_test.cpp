/*
 * Tests WINDOW on the simulated text screen. fillPage covers page 0 with a known letter pattern in
 * kUnder, draw calls WINDOW with a Call's fields, and expectPage compares all 2000 cells against a
 * picture of characters and attribute codes, expecting anything outside the picture to be
 * unchanged. The tests cover style repair, title attributes, each kind of shadow, the pauses of
 * growing, grown versus directly drawn windows, page choice, and the arguments WINDOW resets. Each
 * test body runs inside simulate, which provides host::machine() and host::now().
 */
#include "windows/window.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "services/display.hpp"
#include "tests/support/simulate.hpp"

namespace windows {
namespace {

using host::sim::simulate;

constexpr std::uint8_t kUnder = 0x1E;  // attribute of the text under the windows

// The character and attribute of one screen cell, compared together so one assertion reports both.
struct Cell {
  int character, attribute;
  bool operator==(const Cell&) const = default;
};

Cell cellAt(int page, int row, int column) {
  const auto& text = host::machine().text;
  // Each page is kTextPageBytes long, and each cell is two bytes, character then attribute, 80 to
  // a row. Row 2, column 1 of page 0 starts at byte 160.
  const std::size_t offset = static_cast<std::size_t>(page) * host::kTextPageBytes +
                             static_cast<std::size_t>((row - 1) * 80 + column - 1) * 2;
  return {text[offset], text[offset + 1]};
}

// Fills page 0 with the letters a-z, cell after cell, in yellow on blue.
void fillPage() {
  services::setScreenMode(services::kTextScreen);
  auto& text = host::machine().text;
  // Cell i gets letter i mod 26, so row 1, column 27 wraps back to 'a'.
  for (int i = 0; i < 80 * 25; ++i) {
    text[2 * i] = static_cast<std::uint8_t>('a' + i % 26);
    text[2 * i + 1] = kUnder;
  }
}

// Recomputes the letter fillPage put at a cell, so a kept cell can be checked without saving the
// page.
Cell under(int row, int column) {
  return {'a' + ((row - 1) * 80 + column - 1) % 26, kUnder};
}

struct Call {
  // These defaults give the window attribute 0x71, foreground 1 on background 7, expected
  // throughout. With noWait 1, writes take no simulated time, as the zero times in the explode
  // test show.
  std::int16_t top = 0, left = 0, bottom = 0, right = 0, style = 1, foreground = 1, background = 7;
  std::int16_t explode = 0, shadow = 0, titleColour = -1;
  std::string title;
  std::int16_t page = 0, noWait = 1;
};

Call at(std::int16_t top, std::int16_t left, std::int16_t bottom, std::int16_t right) {
  Call call;
  call.top = top;
  call.left = left;
  call.bottom = bottom;
  call.right = right;
  return call;
}

// Passes the Call's own members, so the values WINDOW writes back to style, explode, shadow and
// title appear in the Call.
void draw(Call& c) {
  WINDOW(c.top, c.left, c.bottom, c.right, c.style, c.foreground, c.background, c.explode, c.shadow,
         c.titleColour, c.title, c.page, c.noWait);
}

// Checks every cell of page 0: rows (from firstRow, 80 cells each) give the
// window's characters, '.' a cell whose character must be kept; attributes
// holds for each of those rows an attribute code per cell: 'w' the window's,
// 't' the title's, 's' the shadow's, '.' the cell's own.
void expectPage(int firstRow, const std::vector<std::string>& rows,
                const std::vector<std::string>& attributes, int window, int title, int shadow) {
  // ASSERT_EQ returns from expectPage at the first mismatch, so one bad cell does not flood the
  // output.
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      Cell expected = under(row, column);
      const int r = row - firstRow;
      // Rows outside the picture keep their filled letter and kUnder.
      if (r >= 0 && r < static_cast<int>(rows.size())) {
        const char c = rows[r][column - 1];
        if (c != '.') expected.character = static_cast<unsigned char>(c);
        switch (attributes[r][column - 1]) {
          case 'w':
            expected.attribute = window;
            break;
          case 't':
            expected.attribute = title;
            break;
          case 's':
            expected.attribute = shadow;
            break;
          default:
            break;
        }
      }
      ASSERT_EQ(cellAt(0, row, column), expected) << "row " << row << ", column " << column;
    }
  }
}

std::string line(std::string_view s) {
  std::string text(s);
  // Pads to a full row with '.', the keep-this-cell code for both characters and attributes.
  text.resize(80, '.');
  return text;
}

// Style 0 draws blanks for both border and interior, so rows 2-4, columns 3-7 become five blanks
// in 0x71.
TEST(Window, StyleOutOfRangeDrawsAsStyleZeroAndIsRepaired) {
  for (std::int16_t style : {7, -1, 5}) {
    simulate([&] {
      fillPage();
      Call call = at(3, 4, 3, 6);
      call.style = style;
      draw(call);
      EXPECT_EQ(call.style, 0);
      expectPage(2, {line("..     "), line("..     "), line("..     ")},
                 {line("..wwwww"), line("..wwwww"), line("..wwwww")}, 0x71, 0, 0);
    });
  }
}

TEST(Window, TitleAttributes) {
  // Interior columns 5-14 (w = 10) on row 3: a title of up to 7 characters fits.
  struct Case {
    std::int16_t titleColour, background;
    std::string title;
    std::string top, attributes;  // row 2
    int window, titleAttribute;
  };
  // The title lands at columns 6-9, after the bracket at column 5. For the attributes, 0 on 7
  // gives 112, and 112 is already 32 or more so it is used as it stands. -1 keeps 0x71. 20 on 7
  // gives 0xF4, and 4 on 2 gives 0x24 with the window in 0x21.
  const Case cases[] = {
      {0, 7, "HELP", "...\xDA[HELP]\xC4\xC4\xC4\xC4\xBF", "...wwttttwwwwww", 0x71, 112},
      {112, 7, "HELP", "...\xDA[HELP]\xC4\xC4\xC4\xC4\xBF", "...wwttttwwwwww", 0x71, 112},
      {-1, 7, "HELP", "...\xDA[HELP]\xC4\xC4\xC4\xC4\xBF", "...wwwwwwwwwwww", 0x71, 0},
      {20, 7, "HELP", "...\xDA[HELP]\xC4\xC4\xC4\xC4\xBF", "...wwttttwwwwww", 0x71, 0xF4},
      {4, 2, "HELP", "...\xDA[HELP]\xC4\xC4\xC4\xC4\xBF", "...wwttttwwwwww", 0x21, 0x24},
      // Too long for the border: neither placed nor redrawn.
      {0, 7, "TOOLONG!", "...\xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF", "...wwwwwwwwwwww",
       0x71, 0},
      {0, 7, "", "...\xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF", "...wwwwwwwwwwww", 0x71, 0},
  };
  for (const auto& c : cases) {
    simulate([&] {
      fillPage();
      Call call = at(3, 5, 3, 14);
      call.background = c.background;
      call.titleColour = c.titleColour;
      call.title = c.title;
      draw(call);
      // The middle and bottom rows of the ten-wide box do not depend on the title.
      expectPage(2,
                 {line(c.top), line("...\xB3          \xB3"),
                  line("...\xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9")},
                 {line(c.attributes), line("...wwwwwwwwwwww"), line("...wwwwwwwwwwww")}, c.window,
                 c.titleAttribute, 0);
    });
  }
}

TEST(Window, ShadowMinusTwoRecoloursExactlyItsCells) {
  // Interior rows 5-10, columns 10-30: columns 7-8 on rows 5-11 and row 12
  // from column 7 to 29 turn dark grey, their characters kept.
  simulate([] {
    fillPage();
    Call call = at(5, 10, 10, 30);
    call.style = 2;
    call.shadow = -2;
    draw(call);
    // The style 2 border runs from column 9 to column 31 around the 21-column interior.
    const std::string top = "........\xC9" + std::string(21, '\xCD') + "\xBB";
    const std::string middle = "........\xBA" + std::string(21, ' ') + "\xBA";
    const std::string bottom = "........\xC8" + std::string(21, '\xCD') + "\xBC";
    const std::string frame = "........" + std::string(23, 'w');
    const std::string side = "......ss" + std::string(23, 'w');
    // The picture starts at row 4, the top border, and its ninth row is row 12, the shadow's
    // bottom row.
    expectPage(4,
               {line(top), line(middle), line(middle), line(middle), line(middle), line(middle),
                line(middle), line(bottom), line("")},
               {line(frame), line(side), line(side), line(side), line(side), line(side), line(side),
                line(side), line("......" + std::string(23, 's'))},
               0x71, 0, 8);
  });
}

TEST(Window, OtherShadows) {
  // Interior rows 3-4, columns 6-9 (w = 4); border rows 2-5, columns 5-10.
  const std::string top = "....\xDA\xC4\xC4\xC4\xC4\xBF", middle = "....\xB3    \xB3",
                    bottom = "....\xC0\xC4\xC4\xC4\xC4\xD9";
  struct Case {
    std::int16_t shadow;
    std::vector<std::string> rows, attributes;  // from row 2
    int shadowAttribute;
  };
  // -3 and -9 give the same picture, since every shadow below -2 is drawn on the right. 0x4F
  // prints shade characters in their own attribute, while -1 and -2 only recolour.
  const Case cases[] = {
      {-1,
       {top, middle, middle, bottom, ""},
       {"....wwwwww", "..sswwwwww", "..sswwwwww", "..sswwwwww", "..ssssss"},
       0},
      {-3,
       {top, middle, middle, bottom, ""},
       {"....wwwwww", "....wwwwwwss", "....wwwwwwss", "....wwwwwwss", "......ssssss"},
       8},
      {-9,
       {top, middle, middle, bottom, ""},
       {"....wwwwww", "....wwwwwwss", "....wwwwwwss", "....wwwwwwss", "......ssssss"},
       8},
      {0x4F,
       {top, "..\xB0\xB0\xB3    \xB3", "..\xB0\xB0\xB3    \xB3",
        "..\xB0\xB0\xC0\xC4\xC4\xC4\xC4\xD9", "..\xB0\xB0\xB0\xB0\xB0\xB0"},
       {"....wwwwww", "..sswwwwww", "..sswwwwww", "..sswwwwww", "..ssssss"},
       0x4F},
  };
  for (const auto& c : cases) {
    simulate([&] {
      fillPage();
      Call call = at(3, 6, 4, 9);
      call.shadow = c.shadow;
      draw(call);
      std::vector<std::string> rows, attributes;
      for (const auto& r : c.rows) rows.push_back(line(r));
      for (const auto& a : c.attributes) attributes.push_back(line(a));
      expectPage(2, rows, attributes, 0x71, 0, c.shadowAttribute);
    });
  }
}

TEST(Window, ExplodePausesAfterEveryFrame) {
  // Interior rows 5-10, columns 10-30 grows in four frames.
  struct Case {
    std::int16_t explode, noWait;
    host::Nanos time;
  };
  // With noWait 1, only the pauses take time. There is none for an explode of 0 or below, and
  // otherwise four frames of 200 or 1 scan lines each. Columns 10-30 grow as 17-23, 14-26, 11-29
  // and 10-30, hence four frames.
  const Case cases[] = {
      {0, 1, 0},
      {-1, 1, 0},
      {-200, 1, 0},
      {200, 1, 4 * 200 * host::kScanLine},
      {1, 1, 4 * host::kScanLine},
  };
  for (const auto& c : cases) {
    simulate([&] {
      fillPage();
      Call call = at(5, 10, 10, 30);
      call.explode = c.explode;
      draw(call);
      EXPECT_EQ(host::now(), c.time) << c.explode;
      // Corners one cell outside the interior confirm that the last frame is the full window.
      EXPECT_EQ(cellAt(0, 4, 9), (Cell{0xDA, 0x71}));
      EXPECT_EQ(cellAt(0, 11, 31), (Cell{0xD9, 0x71}));
    });
  }
}

TEST(Window, GrowingDrawsTheSameWindowAsDrawingAtOnce) {
  std::vector<std::uint8_t> still, grown;
  simulate([&] {
    for (std::int16_t explode : {0, 3}) {
      fillPage();
      Call call = at(4, 20, 12, 50);
      call.explode = explode;
      call.title = "MENU";
      call.titleColour = 14;
      call.shadow = -2;
      draw(call);
      auto& target = explode == 0 ? still : grown;
      // The first 4000 bytes are page 0: 80 x 25 cells of two bytes each.
      target.assign(host::machine().text.begin(), host::machine().text.begin() + 4000);
    }
  });
  // Equal pages show that the title and shadow left by the growing frames match a single drawing.
  EXPECT_EQ(grown, still);
}

TEST(Window, WritesOnTheGivenPageAndTimesEveryWrite) {
  simulate([] {
    fillPage();
    const auto before = host::machine().text;
    Call call = at(2, 2, 2, 2);
    call.page = 2;
    call.noWait = 0;
    draw(call);
    // With noWait 0, the three writes for this 1x1 window (top, one middle row, bottom) take nine
    // scan lines in all.
    EXPECT_EQ(host::now(), 9 * host::kScanLine);
    // Pages 0 and 1 must be untouched when drawing on page 2.
    EXPECT_TRUE(std::equal(before.begin(), before.begin() + 2 * host::kTextPageBytes,
                           host::machine().text.begin()));
    // The border runs from row 1, column 1 to row 3, column 3 around the cell at row 2, column 2.
    EXPECT_EQ(cellAt(2, 1, 1), (Cell{0xDA, 0x71}));
    EXPECT_EQ(cellAt(2, 3, 3), (Cell{0xD9, 0x71}));
  });
}

TEST(Window, LeavesTitleEmptyAndExplodeAndShadowZero) {
  simulate([] {
    fillPage();
    // Each start value is used for both explode and shadow, covering growing, drawing at once and
    // every shadow branch. The valid style 3 must come back unchanged.
    for (std::int16_t start : {-3, -1, 0, 2}) {
      Call call = at(5, 10, 8, 40);
      call.style = 3;
      call.explode = start;
      call.shadow = start;
      call.title = "TITLE";
      draw(call);
      EXPECT_EQ(call.title, "");
      EXPECT_EQ(call.explode, 0);
      EXPECT_EQ(call.shadow, 0);
      EXPECT_EQ(call.style, 3);
    }
    // WINDOW hides the cursor at the start of each call.
    EXPECT_FALSE(host::machine().display.cursorVisible);
  });
}

}  // namespace
}  // namespace windows
