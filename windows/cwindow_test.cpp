#include "windows/cwindow.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "devices/text_output.hpp"
#include "host/pc/frontend.hpp"
#include "services/display.hpp"
#include "tests/support/simulate.hpp"

namespace windows {
namespace {

using host::sim::simulate;
using Video = std::array<std::uint8_t, host::kVideoBytes>;

constexpr std::int16_t kFill = 2;  // the picture under the windows

// A screen filled with colour 2, on which a window's black shows.
void fillScreen() {
  services::setScreenMode(services::kGraphicsScreen);
  services::drawLine(0, 0, 319, 199, kFill, services::kFilledBox);
}

// The character a cell of an expected picture shows: '.' a cell left as it
// was; a-d the corners of style 1 (218, 191, 192, 217); '-' 196 and '|' 179;
// any other character itself. Capitals are in the title colour, every other
// character in the border colour.
char boxCharacter(char c) {
  switch (c) {
    case 'a':
      return '\xDA';
    case 'b':
      return '\xBF';
    case 'c':
      return '\xC0';
    case 'd':
      return '\xD9';
    case '-':
      return '\xC4';
    case '|':
      return '\xB3';
    default:
      return c;
  }
}

// The picture that rows (from firstRow, 40 cells each) describe on the
// filled screen; cells are drawn with the text output of the graphics screen.
Video expectedPicture(int firstRow, const std::vector<std::string>& rows, std::int16_t foreground,
                      std::int16_t titleColour, std::int16_t background) {
  fillScreen();
  for (std::size_t r = 0; r < rows.size(); ++r) {
    EXPECT_EQ(rows[r].size(), 40u) << rows[r];
    for (std::size_t c = 0; c < rows[r].size(); ++c) {
      const char cell = rows[r][c];
      if (cell == '.') continue;
      const bool title = cell >= 'A' && cell <= 'Z';
      const std::int16_t fg = title ? titleColour : foreground;
      // 's' is a cell of shadow: a blank in colour 0.
      const std::int16_t bg = cell == 's' ? 0 : background;
      devices::GPRINT(std::string(1, cell == 's' ? ' ' : boxCharacter(cell)),
                      static_cast<std::int16_t>(firstRow + static_cast<int>(r)),
                      static_cast<std::int16_t>(c + 1), fg, bg, 1);
    }
  }
  const Video picture = host::machine().video;
  fillScreen();
  return picture;
}

struct Call {
  std::int16_t top = 0, left = 0, bottom = 0, right = 0, style = 1, foreground = 3, background = 1;
  std::int16_t explode = 0, shadow = 0, titleColour = -1;
  std::string title;
  std::int16_t noWait = 1;
};

Call at(std::int16_t top, std::int16_t left, std::int16_t bottom, std::int16_t right) {
  Call call;
  call.top = top;
  call.left = left;
  call.bottom = bottom;
  call.right = right;
  return call;
}

void draw(Call c) {
  CWINDOW(c.top, c.left, c.bottom, c.right, c.style, c.foreground, c.background, c.explode,
          c.shadow, c.titleColour, c.title, c.noWait);
}

TEST(Cwindow, OneCellInteriorIsThreeLinesOfThree) {
  simulate([] {
    const auto expected = expectedPicture(9,
                                          {
                                              "........a-b.............................",
                                              "........| |.............................",
                                              "........c-d.............................",
                                          },
                                          3, 3, 1);
    draw(at(10, 10, 10, 10));
    EXPECT_EQ(host::machine().video, expected);
  });
}

TEST(Cwindow, TitleGoesIntoTheBorderOnlyWhenItFits) {
  // Interior columns 5-14: w = 10, so titles of up to 7 characters fit.
  struct Case {
    std::string title;
    std::int16_t titleColour;
    std::string top;  // row 3 as it should look
  };
  const Case cases[] = {
      {"ABCDEFG", -1, "...a[ABCDEFG]-b........................."},
      {"ABCDEFG", 0, "...a[ABCDEFG]-b........................."},
      {"ABCDEFGH", -1, "...a----------b........................."},
      {"", 0, "...a----------b........................."},
      {"A", 3, "...a[A]-------b........................."},
      // A title colour draws the text even where it did not fit.
      {"ABCDEFGH", 0, "...a-ABCDEFGH-b........................."},
  };
  for (const auto& c : cases) {
    simulate([&] {
      const auto expected = expectedPicture(3,
                                            {
                                                c.top,
                                                "...|          |.........................",
                                                "...c----------d.........................",
                                            },
                                            3, c.titleColour == -1 ? 3 : c.titleColour, 1);
      Call call = at(4, 5, 4, 14);
      call.title = c.title;
      call.titleColour = c.titleColour;
      draw(call);
      EXPECT_EQ(host::machine().video, expected) << c.title << " " << c.titleColour;
    });
  }
}

TEST(Cwindow, ShadowLiesTwoColumnsLeftAndOneRowDown) {
  simulate([] {
    const auto expected = expectedPicture(4,
                                          {
                                              "........a-----------b...................",
                                              "......ss|           |...................",
                                              "......ss|           |...................",
                                              "......ss|           |...................",
                                              "......ssc-----------d...................",
                                              "......ssssssssssssss....................",
                                          },
                                          2, 2, 1);
    Call call = at(5, 10, 7, 20);
    call.foreground = 2;
    call.shadow = 1;
    draw(call);
    EXPECT_EQ(host::machine().video, expected);
  });
}

TEST(Cwindow, ColoursCountByTheirLowTwoBits) {
  simulate([] {
    const auto expected = expectedPicture(1,
                                          {
                                              "a-b.....................................",
                                              "| |.....................................",
                                              "c-d.....................................",
                                          },
                                          1, 1, 3);
    Call call = at(2, 2, 2, 2);
    call.foreground = 5;
    call.background = -1;
    draw(call);
    EXPECT_EQ(host::machine().video, expected);
  });
}

TEST(Cwindow, LeavesTitleEmptyAndExplodeAndShadowZero) {
  simulate([] {
    services::setScreenMode(services::kGraphicsScreen);
    std::int16_t top = 3, left = 3, bottom = 5, right = 20, style = 2, fg = 2, bg = 0;
    std::int16_t titleColour = 3, noWait = 1;
    for (std::int16_t start : {-1, 0, 1, 7}) {
      std::int16_t explode = start, shadow = static_cast<std::int16_t>(start + 2);
      std::string title = "HELLO";
      CWINDOW(top, left, bottom, right, style, fg, bg, explode, shadow, titleColour, title, noWait);
      EXPECT_EQ(title, "");
      EXPECT_EQ(explode, 0);
      EXPECT_EQ(shadow, 0);
    }
    EXPECT_FALSE(host::machine().display.cursorVisible);
    EXPECT_EQ((std::vector<int>{top, left, bottom, right, style, fg, bg, titleColour, noWait}),
              (std::vector<int>{3, 3, 5, 20, 2, 2, 0, 3, 1}));
  });
}

// Host time spent drawing a window with every write timed to the retrace.
host::Nanos drawingTime(Call call) {
  host::Nanos spent = 0;
  simulate([&] {
    fillScreen();
    call.noWait = 0;
    const host::Nanos before = host::now();
    draw(call);
    spent = host::now() - before;
  });
  return spent;
}

TEST(Cwindow, SmallWindowsGrowInOneFrame) {
  // 1x1 and 4x2 interiors: the centre of an even size is never drawn; the
  // window comes at once, in the time one frame takes.
  for (Call call : {at(10, 10, 10, 10), at(5, 10, 6, 13)}) {
    const host::Nanos once = drawingTime(call);
    Video still{}, grown{};
    simulate([&] {
      fillScreen();
      draw(call);
      still = host::machine().video;
      fillScreen();
      call.explode = -1;
      draw(call);
      grown = host::machine().video;
    });
    EXPECT_EQ(grown, still);
    call.explode = -1;
    EXPECT_EQ(drawingTime(call), once);
  }
  EXPECT_EQ(drawingTime(at(10, 10, 10, 10)), 9 * 8 * host::kScanLine);
}

TEST(Cwindow, InvertedRectangleWithExplodeStillReturns) {
  const auto outcome = simulate([] {
    Call call = at(5, 12, 5, 9);
    call.explode = -1;
    draw(call);
    call = at(9, 5, 6, 8);
    call.explode = -1;
    draw(call);
  });
  EXPECT_EQ(outcome.error, "");
  EXPECT_EQ(outcome.reason, "program ended with status 0");
}

// Cells that a frame's expected rows (from firstRow) show, that is, that
// are not '.': while the frame is being drawn, nothing else may change.
using CellMask = std::array<bool, 40 * 25>;
CellMask drawnCells(int firstRow, const std::vector<std::string>& rows) {
  CellMask mask{};
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (std::size_t c = 0; c < rows[r].size(); ++c) {
      if (rows[r][c] != '.') mask[(firstRow - 1 + r) * 40 + c] = true;
    }
  }
  return mask;
}

// Watches the screen before every write of a growing window: it must pass
// through the expected frames in order, and on the way to a frame nothing
// outside that frame's cells may change.
class FrameWatch final : public host::FrontEnd {
 public:
  FrameWatch(std::vector<Video> frames, std::vector<CellMask> cells, Video start)
      : frames_(std::move(frames)), cells_(std::move(cells)), last_(start) {}
  host::Nanos now() override { return now_; }
  void sleepUntil(host::Nanos deadline, const std::function<bool()>&) override {
    now_ = std::max(now_, deadline);
  }
  void pace(host::Nanos ns) override {
    look();
    now_ += ns;
  }
  void look() {
    const Video& screen = host::machine().video;
    if (reached_ == frames_.size()) {
      if (screen != frames_.back()) ++strays_;
      return;
    }
    const CellMask& allowed = cells_[reached_];
    for (std::size_t i = 0; i < screen.size(); ++i) {
      if (screen[i] == last_[i]) continue;
      // Even pixel rows in the first bank, odd rows in the second; a byte
      // holds four pixels of one cell.
      const std::size_t bank = i / host::kVideoOddBank, offset = i % host::kVideoOddBank;
      const std::size_t y = offset / host::kVideoRowBytes * 2 + bank;
      const std::size_t x = offset % host::kVideoRowBytes * 4;
      if (y >= host::kScreenHeight || !allowed[(y / 8) * 40 + x / 8]) ++strays_;
    }
    if (screen == frames_[reached_]) {
      last_ = screen;
      ++reached_;
    }
  }
  std::size_t reached() const { return reached_; }
  int strays() const { return strays_; }

 private:
  std::vector<Video> frames_;
  std::vector<CellMask> cells_;
  Video last_;
  std::size_t reached_ = 0;
  int strays_ = 0;
  host::Nanos now_ = 0;
};

TEST(Cwindow, StartUpTitleWindowGrowsInSixFrames) {
  // The title window of the start-up screen: interior rows 12-14, columns
  // 5-37, style 1, colour 2 on 0, title colour 3, explode -1. Its frames have
  // interior columns 18-24, 15-27, 12-30, 9-33, 6-36 and 5-37, all with rows
  // 12-14; the title is drawn in colour 3 even while the frame is too narrow
  // to hold it, and the next frame covers all of it but a remnant.
  const std::vector<std::vector<std::string>> frames = {
      {
          "................a- PELKARONDE ..........",
          "................|       |...............",
          "................|       |...............",
          "................|       |...............",
          "................c-------d...............",
      },
      {
          ".............a- PELKARONDE bE ..........",
          ".............|             |............",
          ".............|             |............",
          ".............|             |............",
          ".............c-------------d............",
      },
      {
          "..........a[ PELKARONDE ]-----b.........",
          "..........|                   |.........",
          "..........|                   |.........",
          "..........|                   |.........",
          "..........c-------------------d.........",
      },
      {
          ".......a[ PELKARONDE ]-----------b......",
          ".......|                         |......",
          ".......|                         |......",
          ".......|                         |......",
          ".......c-------------------------d......",
      },
      {
          "....a[ PELKARONDE ]-----------------b...",
          "....|                               |...",
          "....|                               |...",
          "....|                               |...",
          "....c-------------------------------d...",
      },
      {
          "...a[ PELKARONDE ]-------------------b..",
          "...|                                 |..",
          "...|                                 |..",
          "...|                                 |..",
          "...c---------------------------------d..",
      },
  };
  std::vector<Video> pictures;
  std::vector<CellMask> cells;
  Video start{};
  simulate([&] {
    for (const auto& rows : frames) {
      pictures.push_back(expectedPicture(11, rows, 2, 3, 0));
      cells.push_back(drawnCells(11, rows));
    }
    start = host::machine().video;
  });
  FrameWatch watch(pictures, cells, start);
  host::attachFrontEnd(&watch);
  host::runProgram([] {
    fillScreen();
    std::int16_t top = 12, left = 5, bottom = 14, right = 37, style = 1, fg = 2, bg = 0;
    std::int16_t explode = -1, shadow = 0, titleColour = 3, noWait = 0;
    std::string title = " PELKARONDE ";
    CWINDOW(top, left, bottom, right, style, fg, bg, explode, shadow, titleColour, title, noWait);
  });
  watch.look();
  host::attachFrontEnd(nullptr);
  EXPECT_EQ(watch.reached(), 6u);
  EXPECT_EQ(watch.strays(), 0);
}

}  // namespace
}  // namespace windows
