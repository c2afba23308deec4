// Whole-screen copies of the graphics screen, and pages of text cells
// composed in memory and copied onto the text screen in one sweep. With the
// no-wait flag 0 every write to the screen waits for the pause between two
// scan lines; any other value writes at once.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace devices {

// The displayed bytes of the graphics memory: the 8000 bytes of the even
// pixel rows, then the 8000 of the odd rows, two bytes an element (the first
// in the low byte).
using ScreenBlock = std::array<std::int16_t, 8000>;
// 80 x 25 cells, row after row, each the character in the low byte and the
// attribute in the high byte, as a page of the text screen holds them.
using CellPage = std::array<std::int16_t, 2000>;
// The cells of a rectangle, row after row from the top, each row holding only
// the rectangle's own cells; sized by RECTSIZE.
using CellBlock = std::vector<std::int16_t>;

// Graphics screen -> block.
void GSAVE(ScreenBlock& block, const std::int16_t& noWait);
// Block -> graphics screen.
void GRESTORE(const ScreenBlock& block, const std::int16_t& noWait);

// Every cell of the page becomes a space with the attribute.
void PAGECLR(CellPage& page, const std::int16_t& attribute);
// The text's characters, each with the attribute, into the cells from
// (row, column) on; cells past the page's end are left out.
void PAGEPUT(CellPage& page, const std::string& text, const std::int16_t& row,
             const std::int16_t& column, const std::int16_t& attribute);
// (bottom - top + 1) x (right - left + 1), or -1 if bottom < top or right <
// left; compared and multiplied as unsigned 16-bit numbers.
void RECTSIZE(const std::int16_t& top, const std::int16_t& left, const std::int16_t& bottom,
              const std::int16_t& right, std::int16_t& cells);
// The rectangle's cells of the page -> the block's first cells, row by row,
// cell by cell. A block too small for them is made large enough.
void RECTGET(const CellPage& page, const std::int16_t& top, const std::int16_t& left,
             const std::int16_t& bottom, const std::int16_t& right, CellBlock& block);
// The block's first cells -> the rectangle on the given page of the text
// screen, in the same order. Cells past the block's end or the page's end are
// left out.
void RECTPUT(const CellBlock& block, const std::int16_t& top, const std::int16_t& left,
             const std::int16_t& bottom, const std::int16_t& right, const std::int16_t& page,
             const std::int16_t& noWait);

}  // namespace devices
