// The drawing rules, checked pixel by pixel on the picture the game is
// delivered with, at the places the game cuts its pieces from.
#include "data/picture/pieces.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/picture/delivered_picture.hpp"

namespace picture {
namespace {

using testing::DeliveredPicture;

struct Piece {
  std::string name;
  int x, y;
  // Open sides as "urdl", a letter for each side the piece opens on.
  std::string opens;
};

// Where the game takes each piece from, and the sides it must open on.
const std::vector<Piece>& pieces() {
  static const std::vector<Piece> all = {
      {"pipe 1 straight across", 12, 176, "rl"}, {"pipe 2 straight upright", 40, 176, "ud"},
      {"pipe 3 cross", 68, 176, "urdl"},         {"pipe 4 bend", 96, 176, "rd"},
      {"pipe 5 bend", 124, 176, "dl"},           {"pipe 6 bend", 152, 176, "ur"},
      {"pipe 7 bend", 180, 176, "ul"},           {"start, outlet up", 208, 176, "u"},
      {"start, outlet right", 236, 176, "r"},    {"start, outlet down", 264, 176, "d"},
      {"start, outlet left", 292, 176, "l"},
  };
  return all;
}

bool opensOn(const Piece& piece, char side) {
  return piece.opens.find(side) != std::string::npos;
}

// Whether (dx, dy) lies in one of the piece's channels: columns 11-13 from
// the centre up or down, rows 9-11 from the centre left or right.
bool inChannel(const Piece& piece, int dx, int dy) {
  const bool upright = dx >= 11 && dx <= 13, across = dy >= 9 && dy <= 11;
  if (upright && across) return true;
  return (upright && opensOn(piece, 'u') && dy <= 11) ||
         (upright && opensOn(piece, 'd') && dy >= 9) ||
         (across && opensOn(piece, 'l') && dx <= 13) || (across && opensOn(piece, 'r') && dx >= 11);
}

// The pixels by which the game reads liquid in a cell.
constexpr int kWetTests[][2] = {{12, 10}, {13, 10}, {0, 10}, {0, 11},
                                {23, 10}, {23, 11}, {12, 0}, {13, 0}};

TEST(Pieces, PictureIsDelivered) {
  EXPECT_TRUE(DeliveredPicture().loaded());
}

// Rules 1-3 and 6 at once: colour 0 exactly on the channels, which are three
// pixels wide, pass through the centre and reach every edge the piece opens
// on, and nowhere else; a start piece opens on its outlet only.
TEST(Pieces, ColourZeroLiesExactlyOnTheChannels) {
  const DeliveredPicture picture;
  for (const Piece& piece : pieces()) {
    int misses = 0;
    for (int dy = 0; dy < kCellHeight; ++dy) {
      for (int dx = 0; dx < kCellWidth; ++dx) {
        const bool black = picture.colour(piece.x + dx, piece.y + dy) == 0;
        if (black != inChannel(piece, dx, dy) && ++misses <= 3) {
          ADD_FAILURE() << piece.name << ": pixel (" << dx << ", " << dy << ") is "
                        << (black ? "colour 0 outside" : "not colour 0 inside") << " a channel";
        }
      }
    }
    EXPECT_EQ(misses, 0) << piece.name;
  }
}

TEST(Pieces, NoPieceLooksWetOrBlocked) {
  const DeliveredPicture picture;
  std::vector<Piece> cells = pieces();
  cells.push_back({"empty cell (1, 1)", 15, 5, ""});
  for (const Piece& cell : cells) {
    for (const auto& [dx, dy] : kWetTests) {
      EXPECT_NE(picture.colour(cell.x + dx, cell.y + dy), 1)
          << cell.name << " at (" << dx << ", " << dy << ")";
    }
    EXPECT_NE(picture.colour(cell.x + 1, cell.y + 1), 2) << cell.name << " reads as an obstacle";
  }
}

// The empty cell has no colour 0 at all, so none the liquid could reach;
// its centre thus never reads as a dry pipe.
TEST(Pieces, EmptyCellHoldsNoColourZero) {
  const DeliveredPicture picture;
  for (int dy = 0; dy < kCellHeight; ++dy) {
    for (int dx = 0; dx < kCellWidth; ++dx) {
      EXPECT_NE(picture.colour(15 + dx, 5 + dy), 0) << "(" << dx << ", " << dy << ")";
    }
  }
}

}  // namespace
}  // namespace picture
