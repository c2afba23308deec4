// The delivered PELKAR.SCR is exactly what the drawing program draws, and it
// holds each picture where the game takes it from.
#include "data/picture/startup_picture.hpp"

#include <gtest/gtest.h>

#include "data/picture/delivered_picture.hpp"

namespace picture {
namespace {

using testing::DeliveredPicture;

bool sameCell(const DeliveredPicture& picture, int x1, int y1, int x2, int y2) {
  for (int dy = 0; dy < 21; ++dy) {
    for (int dx = 0; dx < 25; ++dx) {
      if (picture.colour(x1 + dx, y1 + dy) != picture.colour(x2 + dx, y2 + dy)) return false;
    }
  }
  return true;
}

TEST(StartupPicture, DeliveredFileIsExactlyWhatTheProgramDraws) {
  const std::string drawn = startupPictureFile();
  const std::string delivered = testing::deliveredPictureFile();
  ASSERT_EQ(drawn.size(), host::kVideoImageFileBytes);
  EXPECT_TRUE(drawn == delivered)
      << "data/PELKAR.SCR differs from the drawing: copy the built PELKAR.SCR into data/";
}

TEST(StartupPicture, HeaderLoadsTheWholeGraphicsMemory) {
  const std::string file = startupPictureFile();
  EXPECT_EQ(file.substr(0, 7), std::string("\xFD\x00\xB8\x00\x00\x00\x40", 7));
}

TEST(StartupPicture, EveryOtherCellIsTheEmptyCell) {
  const DeliveredPicture picture;
  for (int column = 1; column <= 12; ++column) {
    for (int row = 1; row <= 8; ++row) {
      const bool title = kTitleArea.holds(column, row) || kSubtitleArea.holds(column, row);
      const bool sign = row == kSignRow && column >= signColumn(1) && column <= signColumn(8);
      const bool empty = sameCell(picture, cellLeft(column), cellTop(row), cellLeft(1), cellTop(1));
      EXPECT_EQ(empty, !title && !sign) << "cell (" << column << ", " << row << ")";
    }
  }
}

// GAME OVER: the two E tiles alike, every other pair of tiles different.
TEST(StartupPicture, SignTilesFollowTheLettersOfGameOver) {
  const DeliveredPicture picture;
  for (int a = 1; a <= 8; ++a) {
    for (int b = a + 1; b <= 8; ++b) {
      const bool alike = sameCell(picture, cellLeft(signColumn(a)), cellTop(kSignRow),
                                  cellLeft(signColumn(b)), cellTop(kSignRow));
      EXPECT_EQ(alike, kSignLetters[a - 1] == kSignLetters[b - 1]) << a << " " << b;
    }
  }
}

// The game drains the bar from y = 65 down by filling x = 2..7 with colour 2,
// down to y = 178, and puts back only x = 3..7, y = 36..176 for a new level:
// the full bar shows no colour 2 where it drains, and the pixels the drain
// paints beyond the bar are colour 2 from the start.
TEST(StartupPicture, CountdownBarDrainsVisiblyAndRefillsCleanly) {
  const DeliveredPicture picture;
  for (int y = 65; y <= 178; ++y) {
    for (int x = 2; x <= 7; ++x) {
      const bool bar = x >= kBarLeft && y <= kBarBottom;
      if (bar) {
        EXPECT_NE(picture.colour(x, y), 2) << x << ", " << y;
      } else {
        EXPECT_EQ(picture.colour(x, y), 2) << x << ", " << y;
      }
    }
  }
}

}  // namespace
}  // namespace picture
