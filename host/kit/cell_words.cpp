#include "host/kit/cell_words.hpp"

namespace host {
namespace {

// The graphics screen's colours as the game draws its grid.
constexpr int kBlack = 0, kCyan = 1;

// Whether the channel (black, or cyan where the liquid ran) reaches the
// pixel, or one beside it across the channel's width.
bool channelAt(const Machine& m, int x, int y, bool across) {
  for (int d = -1; d <= 1; ++d) {
    const int px = across ? x : x + d, py = across ? y + d : y;
    if (px < 0 || py < 0 || px >= kScreenWidth || py >= kScreenHeight) return false;
    const int p = videoPixel(m.video.data(), px, py);
    if (p != kBlack && p != kCyan) return false;
  }
  return true;
}

}  // namespace

std::optional<GridCell> cellUnder(const PointerGrid& grid, Point driver) {
  if (grid.cellWidth <= 0 || grid.cellHeight <= 0) return std::nullopt;
  const int x = driver.x / 2, y = driver.y;  // the driver counts two units a pixel across
  if (x < grid.left || y < grid.top) return std::nullopt;
  const GridCell cell{(x - grid.left) / grid.cellWidth + 1, (y - grid.top) / grid.cellHeight + 1};
  if (cell.column > grid.columns || cell.row > grid.rows) return std::nullopt;
  return cell;
}

std::string cellWords(const Machine& m, const PointerGrid& grid, GridCell cell) {
  if (m.display.mode != 1) return {};
  const int left = grid.left + (cell.column - 1) * grid.cellWidth;
  const int top = grid.top + (cell.row - 1) * grid.cellHeight;
  // Looked at 3 pixels in from the cell's edges: the pointer's frame, drawn
  // over the cell under it, is 2 pixels wide.
  constexpr int kInset = 3;
  const int right = left + grid.cellWidth - 1 - kInset, bottom = top + grid.cellHeight - 1 - kInset;
  const int middleX = left + (grid.cellWidth - 1) / 2, middleY = top + (grid.cellHeight - 1) / 2;
  const bool opens[4] = {channelAt(m, middleX, top + kInset, false),
                         channelAt(m, right, middleY, true), channelAt(m, middleX, bottom, false),
                         channelAt(m, left + kInset, middleY, true)};
  static constexpr const char* kSides[4] = {"the top", "the right", "the bottom", "the left"};
  int open = 0;
  for (const bool o : opens) open += o ? 1 : 0;
  bool liquid = false, drawn = false;
  for (int y = top + kInset; y <= bottom; ++y) {
    for (int x = left + kInset; x <= right; ++x) {
      const int p = videoPixel(m.video.data(), x, y);
      liquid = liquid || p == kCyan;
      drawn = drawn || p == kBlack || p == kCyan;
    }
  }
  std::string what;
  if (open == 4) {
    what = "a cross";
  } else if (open == 2 && opens[1] && opens[3]) {
    what = "a pipe across";
  } else if (open == 2 && opens[0] && opens[2]) {
    what = "a pipe up and down";
  } else if (open == 2) {
    // A bend opens to two neighbouring sides, named top or bottom first.
    const int vertical = opens[0] ? 0 : 2, across = opens[1] ? 1 : 3;
    what = std::string("a bend from ") + kSides[vertical] + " to " + kSides[across];
  } else if (open == 1) {
    for (int side = 0; side < 4; ++side) {
      if (opens[side]) what = std::string("the start, open to ") + kSides[side];
    }
  } else {
    what = drawn ? "something laid" : "empty";
  }
  if (liquid) what += ", the liquid has passed";
  return "column " + std::to_string(cell.column) + ", row " + std::to_string(cell.row) + ": " +
         what;
}

}  // namespace host
