#include "host/kit/pointer_grid.hpp"

#include <gtest/gtest.h>

namespace host {
namespace {

// 4 x 3 cells of 30 x 10 pixels from pixel (10, 20): cell centres at driver
// x 48, 108, 168, 228 and y 24, 34, 44.
constexpr PointerGrid kGrid{10, 20, 30, 10, 4, 3};

TEST(PointerGrid, AStepGoesFromTheCellUnderThePointerToTheMiddleOfTheNext) {
  struct Case {
    Point from;
    int columns, rows;
    Point to;
  };
  const Case cases[] = {
      {{20, 20}, 1, 0, {108, 24}},    // the first cell's top left pixel, one right
      {{79, 29}, 1, 0, {108, 24}},    // its last pixel (an odd unit), one right
      {{80, 30}, 0, 0, {108, 34}},    // inside a cell: to its own middle
      {{108, 34}, 0, 1, {108, 44}},   // down
      {{108, 34}, -1, -1, {48, 24}},  // up and left
      {{48, 24}, -1, -1, {48, 24}},   // the grid's corner holds it
      {{228, 44}, 1, 1, {228, 44}},   // and the opposite one
      {{0, 0}, 1, 1, {108, 34}},      // off the grid: from the nearest cell
      {{639, 199}, -1, 0, {168, 44}}, {{639, 0}, 0, 1, {228, 34}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(nextCell(kGrid, c.from, c.columns, c.rows), c.to)
        << c.from.x << "," << c.from.y << " by " << c.columns << "," << c.rows;
  }
}

TEST(PointerGrid, WithoutCellsThePointerStays) {
  EXPECT_EQ(nextCell(PointerGrid{}, {300, 100}, 1, 0), (Point{300, 100}));
}

}  // namespace
}  // namespace host
