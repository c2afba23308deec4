#include "host/kit/pointer_grid.hpp"

#include <algorithm>

namespace host {
namespace {

// The driver counts two units to a pixel across, one down.
constexpr int kUnitsPerPixelX = 2;

// The cell index (from 0) holding a pixel, the nearest one off the grid.
int cellOf(int pixel, int first, int size, int count) {
  if (pixel < first) return 0;
  return std::min((pixel - first) / size, count - 1);
}

}  // namespace

Point nextCell(const PointerGrid& grid, Point from, int columns, int rows) {
  if (grid.columns <= 0 || grid.rows <= 0 || grid.cellWidth <= 0 || grid.cellHeight <= 0) {
    return from;
  }
  const int column = std::clamp(
      cellOf(from.x / kUnitsPerPixelX, grid.left, grid.cellWidth, grid.columns) + columns, 0,
      grid.columns - 1);
  const int row =
      std::clamp(cellOf(from.y, grid.top, grid.cellHeight, grid.rows) + rows, 0, grid.rows - 1);
  // The middle pixel of the cell, at an even unit: the pixel itself.
  return {kUnitsPerPixelX * (grid.left + column * grid.cellWidth + (grid.cellWidth - 1) / 2),
          grid.top + row * grid.cellHeight + (grid.cellHeight - 1) / 2};
}

}  // namespace host
