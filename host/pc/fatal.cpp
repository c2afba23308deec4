#include "host/pc/fatal.hpp"

namespace host {

void showRuntimeError(const RuntimeError& error) {
  auto& m = machine();
  // Back to the text screen; what was on it stays (the error is written below).
  if (m.display.mode != 0) {
    m.display.mode = 0;
    blankTextCells(m, 0, kTextPageBytes / 2);
    m.display.cursorRow = 1;
  }
  m.display.cursorVisible = true;
  auto writeLine = [&](const std::string& line) {
    if (m.display.cursorRow > kTextRows) {
      scrollTextUp(m, kPlainTextAttribute);
      m.display.cursorRow = kTextRows;
    }
    const int base = (m.display.cursorRow - 1) * kTextColumns * 2;
    for (std::size_t i = 0; i < line.size() && i < static_cast<std::size_t>(kTextColumns); ++i) {
      m.text[base + i * 2] = static_cast<std::uint8_t>(line[i]);
      m.text[base + i * 2 + 1] = kPlainTextAttribute;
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
