#include "host/fatal.hpp"

namespace host {

void showRuntimeError(const RuntimeError& error) {
  auto& m = machine();
  // Back to the text screen; what was on it stays (the error is written below).
  if (m.display.mode != 0) {
    m.display.mode = 0;
    blankTextPage(m, 0);
    m.display.cursorRow = 1;
  }
  m.display.cursorVisible = true;
  auto writeLine = [&](const std::string& line) {
    if (m.display.cursorRow > kTextRows) {
      // Scroll up one row.
      std::copy(m.text.begin() + kTextColumns * 2, m.text.begin() + kTextColumns * 2 * kTextRows,
                m.text.begin());
      for (int c = 0; c < kTextColumns; ++c) {
        m.text[((kTextRows - 1) * kTextColumns + c) * 2] = ' ';
        m.text[((kTextRows - 1) * kTextColumns + c) * 2 + 1] = 0x07;
      }
      m.display.cursorRow = kTextRows;
    }
    const int base = (m.display.cursorRow - 1) * kTextColumns * 2;
    for (std::size_t i = 0; i < line.size() && i < static_cast<std::size_t>(kTextColumns); ++i) {
      m.text[base + i * 2] = static_cast<std::uint8_t>(line[i]);
      m.text[base + i * 2 + 1] = 0x07;
    }
    ++m.display.cursorRow;
    m.display.cursorColumn = 1;
  };
  // The report starts on a new line.
  if (m.display.cursorColumn > 1) ++m.display.cursorRow;
  writeLine(error.report());
  writeLine("Hit any key to return to system");
}

}  // namespace host
