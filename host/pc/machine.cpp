/*
 * Holds the one machine, plus the text-memory helpers that reset it, blank cells and scroll page
 * 0.
 */
#include "host/pc/machine.hpp"

#include <algorithm>

namespace host {
Machine theMachine;

void resetMachine() {
  theMachine = Machine{};
  // 4096 × 4 / 2 = 8192 cells at two bytes a cell: every cell of all four pages.
  blankTextCells(theMachine, 0, kTextPageBytes * kTextPages / 2);
}

void blankTextCells(Machine& m, int first, int count, std::uint8_t attribute) {
  for (int cell = first; cell < first + count; ++cell) {
    m.text[static_cast<std::size_t>(cell) * 2] = ' ';
    m.text[static_cast<std::size_t>(cell) * 2 + 1] = attribute;
  }
}

void scrollTextUp(Machine& m, std::uint8_t attribute) {
  constexpr int kRowBytes = kTextColumns * 2;
  // Rows 2-25 are copied over rows 1-24; std::copy allows this overlap because the destination
  // starts before the source.
  std::copy(m.text.begin() + kRowBytes, m.text.begin() + kRowBytes * kTextRows, m.text.begin());
  blankTextCells(m, (kTextRows - 1) * kTextColumns, kTextColumns, attribute);
}

}  // namespace host
