/*
 * Writes text straight into video memory. On the graphics screen each character is drawn from its
 * 8 by 8 glyph, one pixel row at a time, in a foreground and a background colour. On the text
 * screen, characters and attributes go into the cells of a chosen page. Every write first calls
 * waitForRetrace, which waits one scan line when the no-wait flag is 0. drawText waits even for
 * cells it leaves out, while writeCells and VATTRBOX wait only for cells they write.
 */
#include "devices/text_output.hpp"

#include "host/pc/font.hpp"
#include "host/pc/host.hpp"
#include "services/video_memory.hpp"

namespace devices {
namespace {

void waitForRetrace(std::int16_t noWait) {
  if (noWait == 0) host::waitScanLines(1);
}

void drawText(const std::string& text, int row, int column, int foreground, int background,
              std::int16_t noWait) {
  // Rows and columns count from 1 in 8-pixel cells: row 3, column 5 starts at pixel (32, 16).
  const int y0 = 8 * (row - 1), x0 = 8 * (column - 1);
  const std::uint8_t fore = services::fourPixels(foreground),
                     back = services::fourPixels(background);
  // The outer loop runs over glyph rows, so a string is drawn in eight sweeps across its
  // characters, and each character costs eight waits: three characters take 24 scan lines.
  for (int g = 0; g < 8; ++g) {
    // Cells beyond the screen's edges are left out: a cell is on the screen
    // or off it as a whole, its eight pixels two bytes of its row.
    const int y = y0 + g;
    std::uint8_t* line = y >= 0 && y < host::kScreenHeight ? services::videoRow(y) : nullptr;
    for (std::size_t k = 0; k < text.size(); ++k) {
      waitForRetrace(noWait);
      const int x = x0 + 8 * static_cast<int>(k);
      if (line == nullptr || x < 0 || x >= host::kScreenWidth) continue;
      const std::uint8_t bits = host::glyph(static_cast<std::uint8_t>(text[k]))[g];
      // Four pixels share a byte, so a cell's eight pixels start at byte x / 4 of the row: column
      // 5, with x = 32, is byte 8.
      services::putCellRow(line + x / 4, bits, fore, back);
    }
  }
}

// The cell's byte offset within the text memory, or -1 beyond the page.
int cellOffset(int page, int cell) {
  // Cells are checked against the page only, not against row or column, so text running past
  // column 80 carries on into the next row.
  if (page < 0 || page >= host::kTextPages || cell < 0 || cell >= host::kTextPageBytes / 2) {
    return -1;
  }
  return page * host::kTextPageBytes + cell * 2;
}

void writeCells(const std::string& text, int row, int column, int attribute, bool withAttribute,
                int page, std::int16_t noWait) {
  auto& memory = host::machine().text;
  // Row 25, column 80 is cell 24 * 80 + 79 = 1999, and its bytes are 3998 and 3999 of page 0.
  const int first = (row - 1) * host::kTextColumns + (column - 1);
  for (std::size_t k = 0; k < text.size(); ++k) {
    const int offset = cellOffset(page, first + static_cast<int>(k));
    if (offset < 0) continue;
    waitForRetrace(noWait);
    memory[offset] = static_cast<std::uint8_t>(text[k]);
    if (withAttribute) memory[offset + 1] = static_cast<std::uint8_t>(attribute);
  }
}

}  // namespace

void GPRINT(const std::string& text, const std::int16_t& row, const std::int16_t& column,
            const std::int16_t& foreground, const std::int16_t& background,
            const std::int16_t& noWait) {
  drawText(text, row, column, foreground, background, noWait);
}

void GPRINTFG(const std::string& text, const std::int16_t& row, const std::int16_t& column,
              const std::int16_t& colour, const std::int16_t& noWait) {
  drawText(text, row, column, colour, 0, noWait);
}

void VPRINT(const std::string& text, const std::int16_t& row, const std::int16_t& column,
            const std::int16_t& page, const std::int16_t& noWait) {
  writeCells(text, row, column, 0, false, page, noWait);
}

void VPRINTA(const std::string& text, const std::int16_t& row, const std::int16_t& column,
             const std::int16_t& attribute, const std::int16_t& page, const std::int16_t& noWait) {
  writeCells(text, row, column, attribute, true, page, noWait);
}

void VATTRBOX(const std::int16_t& top, const std::int16_t& left, const std::int16_t& bottom,
              const std::int16_t& right, const std::int16_t& attribute, const std::int16_t& page,
              const std::int16_t& noWait) {
  auto& memory = host::machine().text;
  for (int row = top; row <= bottom; ++row) {
    for (int column = left; column <= right; ++column) {
      const int offset = cellOffset(page, (row - 1) * host::kTextColumns + (column - 1));
      if (offset < 0) continue;
      waitForRetrace(noWait);
      memory[offset + 1] = static_cast<std::uint8_t>(attribute);
    }
  }
}

void MAKEATTR(const std::int16_t& foreground, const std::int16_t& background,
              std::int16_t& attribute) {
  // The background's low four bits go to bits 4-7, the foreground's low four bits go to bits 0-3,
  // and foreground bit 4 adds 128. For example, foreground 17 on 0 gives 128 + 1 = 129, and 31 on
  // 7 gives 112 + 128 + 15 = 255.
  attribute =
      static_cast<std::int16_t>((background & 15) * 16 + (foreground & 16) * 8 + (foreground & 15));
}

}  // namespace devices
