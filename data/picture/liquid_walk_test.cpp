// The liquid over boards laid with the pieces of the delivered picture, cut
// out and put down the way the game does it: every pipe carries the liquid
// from each of its openings to the right way out, the cross carries it twice,
// and empty cells and the board's edge stop it.
#include "data/picture/liquid_walk.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "data/picture/delivered_picture.hpp"
#include "data/picture/startup_picture.hpp"
#include "host/pc/machine.hpp"
#include "host/pc/memory_image.hpp"
#include "services/display.hpp"
#include "services/images.hpp"
#include "tests/support/simulate.hpp"

namespace picture {
namespace {

using services::ImageBuffer;

struct Board {
  ImageBuffer empty, pipes[8], starts[5];

  static ImageBuffer cut(int x, int y) {
    ImageBuffer image((services::imageBytes(25, 21) + 1) / 2);
    services::captureImage(x, y, x + 24, y + 20, image);
    return image;
  }

  // Loads the delivered picture, cuts the pieces and clears every cell.
  Board() {
    services::setScreenMode(services::kGraphicsScreen);
    const std::string file = testing::deliveredPictureFile();
    if (file.size() >= host::kVideoImageFileBytes) {
      std::copy(file.begin() + host::kMemoryImageHeaderBytes,
                file.begin() + host::kVideoImageFileBytes, host::machine().video.begin());
    }
    empty = cut(cellLeft(1), cellTop(1));
    for (int k = 1; k <= 7; ++k) pipes[k] = cut(pipeStripLeft(k), kStripTop);
    for (int d = 1; d <= 4; ++d) starts[d] = cut(startStripLeft(d), kStripTop);
    for (int c = 1; c <= 12; ++c) {
      for (int r = 1; r <= 8; ++r) put(empty, c, r);
    }
  }
  static void put(const ImageBuffer& image, int column, int row) {
    services::putImage(cellLeft(column), cellTop(row), image, services::kPutStore);
  }
  void pipe(int kind, int column, int row) const { put(pipes[kind], column, row); }
  Liquid start(int outlet, int column, int row) const {
    put(starts[outlet], column, row);
    return startLiquid(cellLeft(column), cellTop(row), outlet);
  }
};

int countColour(int x1, int y1, int x2, int y2, int colour) {
  int n = 0;
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) n += services::readPixel(x, y) == colour;
  }
  return n;
}

int cellPixels(int column, int row, int colour) {
  return countColour(cellLeft(column), cellTop(row), cellLeft(column) + 24, cellTop(row) + 20,
                     colour);
}

constexpr int kStepX[5] = {0, 0, 1, 0, -1};
constexpr int kStepY[5] = {0, -1, 0, 1, 0};

struct Passage {
  int kind;
  int from;  // the side the liquid comes in by: 1 top, 2 right, 3 bottom, 4 left
  int to;    // the side it must leave by
};

// Every opening of every kind, with the way out the shape gives it.
const Passage kPassages[] = {
    {1, 4, 2}, {1, 2, 4}, {2, 1, 3}, {2, 3, 1}, {3, 1, 3}, {3, 3, 1}, {3, 4, 2}, {3, 2, 4},
    {4, 2, 3}, {4, 3, 2}, {5, 3, 4}, {5, 4, 3}, {6, 1, 2}, {6, 2, 1}, {7, 1, 4}, {7, 4, 1},
};

TEST(LiquidWalk, EveryPipeCarriesTheLiquidFromEachOpeningToItsWayOut) {
  for (const Passage& p : kPassages) {
    SCOPED_TRACE("kind " + std::to_string(p.kind) + " from side " + std::to_string(p.from));
    host::sim::simulate([&] {
      const Board board;
      // The pipe in cell (6, 4); the start piece next to it on the side the
      // liquid comes in by, its outlet facing the pipe.
      const int column = 6, row = 4;
      board.pipe(p.kind, column, row);
      const int towardPipe = (p.from + 1) % 4 + 1;
      Liquid liquid = board.start(towardPipe, column + kStepX[p.from], row + kStepY[p.from]);
      runLiquid(liquid, 1000);
      EXPECT_TRUE(liquid.ended);
      EXPECT_EQ(liquid.crosses, 0);
      // The head stops against the edge it leaves by, in the channel's place.
      const int left = cellLeft(column), top = cellTop(row);
      const int endX[5] = {0, left + 11, left + 22, left + 11, left};
      const int endY[5] = {0, top, top + 9, top + 18, top + 9};
      EXPECT_EQ(liquid.x, endX[p.to]);
      EXPECT_EQ(liquid.y, endY[p.to]);
      // The whole way is wet: no colour 0 is left in the pipe, but for the
      // cross's other channel (beyond the centre block the liquid covered).
      const int dry = p.kind != 3 ? 0 : (p.from % 2 == 1 ? 3 * 25 : 3 * 21) - 9;
      EXPECT_EQ(cellPixels(column, row, 0), dry);
      // Nothing has leaked into the empty cells around.
      for (int side = 1; side <= 4; ++side) {
        if (side == p.from) continue;
        EXPECT_EQ(cellPixels(column + kStepX[side], row + kStepY[side], 1), 0) << side;
      }
    });
  }
}

TEST(LiquidWalk, TheCrossCarriesTheLiquidTwice) {
  host::sim::simulate([] {
    const Board board;
    // Right through the cross, round a loop of four bends, and up through
    // the cross again into an upright pipe.
    Liquid liquid = board.start(2, 3, 4);
    board.pipe(3, 4, 4);
    board.pipe(5, 5, 4);
    board.pipe(7, 5, 5);
    board.pipe(6, 4, 5);
    board.pipe(2, 4, 3);
    runLiquid(liquid, 1000);
    EXPECT_TRUE(liquid.ended);
    EXPECT_EQ(liquid.crosses, 1);
    EXPECT_EQ(liquid.x, cellLeft(4) + 11);
    EXPECT_EQ(liquid.y, cellTop(3));
    EXPECT_EQ(cellPixels(4, 4, 0), 0);
  });
}

struct EdgeCase {
  int outlet, column, row;  // a start piece and a pipe beyond it, at the edge
  int kind, pipeColumn, pipeRow;
  int endX, endY;
};

TEST(LiquidWalk, TheBoardsEdgeStopsTheLiquid) {
  const EdgeCase cases[] = {
      {4, 2, 3, 1, 1, 3, cellLeft(1), cellTop(3) + 9},
      {2, 11, 3, 1, 12, 3, cellLeft(12) + 22, cellTop(3) + 9},
      {1, 3, 2, 2, 3, 1, cellLeft(3) + 11, cellTop(1)},
  };
  for (const EdgeCase& c : cases) {
    host::sim::simulate([&] {
      const Board board;
      board.pipe(c.kind, c.pipeColumn, c.pipeRow);
      Liquid liquid = board.start(c.outlet, c.column, c.row);
      runLiquid(liquid, 1000);
      EXPECT_TRUE(liquid.ended);
      EXPECT_EQ(liquid.crosses, 0);
      EXPECT_EQ(liquid.x, c.endX);
      EXPECT_EQ(liquid.y, c.endY);
    });
  }
}

}  // namespace
}  // namespace picture
