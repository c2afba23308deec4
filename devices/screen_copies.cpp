/*
 * Copies cells between the game's arrays and the host's screen memory. A page is composed in
 * memory, a rectangle of it is sized and gathered into a block, and the block is then written onto
 * a page of the text screen; the displayed graphics memory is saved to and restored from a fixed
 * block on its own path. Each element read or written in screen memory waits first for one scan
 * line when the no-wait flag is 0.
 */
#include "devices/screen_copies.hpp"

#include "host/pc/host.hpp"

namespace devices {
namespace {

constexpr int kHalfBytes = 8000;  // displayed bytes of each bank of pixel rows
constexpr int kPageCells = host::kTextColumns * host::kTextRows;
// Cells in one page of the text screen, which bounds RECTPUT; kPageCells bounds the CellPage in
// memory.
constexpr int kCellsInTextPage = host::kTextPageBytes / 2;

void waitForRetrace(std::int16_t noWait) {
  if (noWait == 0) host::waitScanLines(1);
}

// Offset in the graphics memory of the block's element i.
int screenOffset(int i) {
  const int byte = 2 * i;
  // Element 3999 is bytes 7998-7999 of the even bank; element 4000 starts the odd bank.
  return byte < kHalfBytes ? byte : host::kVideoOddBank + (byte - kHalfBytes);
}

std::int16_t cell(int character, int attribute) {
  // 'A' (41h) with attribute 1Fh gives 1F41h; an attribute of 80h or more gives a negative number.
  return static_cast<std::int16_t>(
      static_cast<std::uint16_t>((character & 0xFF) | (attribute & 0xFF) << 8));
}

// Calls visit(cell number within a page, place in the block) for every cell
// of the rectangle, row by row from the top, cell by cell from the left.
template <typename Visit>
void walkRectangle(int top, int left, int bottom, int right, Visit visit) {
  std::size_t place = 0;
  for (int row = top; row <= bottom; ++row) {
    for (int column = left; column <= right; ++column) {
      // Row 2, column 3 is cell kTextColumns + 2. With bottom less than top nothing is visited;
      // place counts every cell, so skipped cells keep the block in step.
      visit((row - 1) * host::kTextColumns + (column - 1), place++);
    }
  }
}

}  // namespace

void GSAVE(ScreenBlock& block, const std::int16_t& noWait) {
  const auto& video = host::machine().video;
  for (int i = 0; i < static_cast<int>(block.size()); ++i) {
    waitForRetrace(noWait);
    const int at = screenOffset(i);
    block[i] = cell(video[at], video[at + 1]);
  }
}

void GRESTORE(const ScreenBlock& block, const std::int16_t& noWait) {
  auto& video = host::machine().video;
  for (int i = 0; i < static_cast<int>(block.size()); ++i) {
    waitForRetrace(noWait);
    const int at = screenOffset(i);
    const auto word = static_cast<std::uint16_t>(block[i]);
    video[at] = static_cast<std::uint8_t>(word & 0xFF);
    video[at + 1] = static_cast<std::uint8_t>(word >> 8);
  }
}

void PAGECLR(CellPage& page, const std::int16_t& attribute) {
  page.fill(cell(' ', attribute));
}

void PAGEPUT(CellPage& page, const std::string& text, const std::int16_t& row,
             const std::int16_t& column, const std::int16_t& attribute) {
  const int first = (row - 1) * host::kTextColumns + (column - 1);
  for (std::size_t k = 0; k < text.size(); ++k) {
    const int at = first + static_cast<int>(k);
    // A text running past a row's end goes on into the next row; only cells outside the page are
    // skipped.
    if (at >= 0 && at < kPageCells) page[at] = cell(static_cast<unsigned char>(text[k]), attribute);
  }
}

void RECTSIZE(const std::int16_t& top, const std::int16_t& left, const std::int16_t& bottom,
              const std::int16_t& right, std::int16_t& cells) {
  const auto t = static_cast<std::uint16_t>(top), l = static_cast<std::uint16_t>(left);
  const auto b = static_cast<std::uint16_t>(bottom), r = static_cast<std::uint16_t>(right);
  if (b < t || r < l) {
    cells = -1;
    return;
  }
  const auto rows = static_cast<std::uint16_t>(b - t + 1);
  const auto columns = static_cast<std::uint16_t>(r - l + 1);
  // Rows 1-25 by columns 1-80 give 2000; 300 by 300 gives 90000, which wraps to 24464.
  cells = static_cast<std::int16_t>(static_cast<std::uint16_t>(rows * columns));
}

void RECTGET(const CellPage& page, const std::int16_t& top, const std::int16_t& left,
             const std::int16_t& bottom, const std::int16_t& right, CellBlock& block) {
  if (bottom < top || right < left) return;
  const auto needed = static_cast<std::size_t>(bottom - top + 1) * (right - left + 1);
  // The block only grows; cells outside the page leave their entries as they were, 0 in entries
  // just added.
  if (block.size() < needed) block.resize(needed);
  walkRectangle(top, left, bottom, right, [&](int at, std::size_t place) {
    if (at >= 0 && at < kPageCells) block[place] = page[at];
  });
}

void RECTPUT(const CellBlock& block, const std::int16_t& top, const std::int16_t& left,
             const std::int16_t& bottom, const std::int16_t& right, const std::int16_t& page,
             const std::int16_t& noWait) {
  if (page < 0 || page >= host::kTextPages) return;
  auto& text = host::machine().text;
  walkRectangle(top, left, bottom, right, [&](int at, std::size_t place) {
    // Skipped cells cost no wait.
    if (place >= block.size() || at < 0 || at >= kCellsInTextPage) return;
    waitForRetrace(noWait);
    const auto word = static_cast<std::uint16_t>(block[place]);
    const std::size_t offset = static_cast<std::size_t>(page) * host::kTextPageBytes + 2 * at;
    text[offset] = static_cast<std::uint8_t>(word & 0xFF);
    text[offset + 1] = static_cast<std::uint8_t>(word >> 8);
  });
}

}  // namespace devices
