/*
 * Draws the start-up picture's lettering through the services drawing calls: bold capitals from a
 * table of unit grids, and text from the PC's 8x8 glyphs. letterShape looks a letter up and falls
 * back to the blank. letteringWidth and drawFace both step by each shape's width plus style.gap,
 * times scaleX, so a measured width matches what is drawn. drawLettering draws the shadow copy
 * first and then the face over it.
 */
#include "data/picture/lettering.hpp"

#include <map>

#include "host/pc/font.hpp"
#include "services/display.hpp"

namespace picture {
namespace {

using Shape = std::vector<std::string>;

// Nine units tall; thick uprights two units wide, bars one unit high.
const std::map<char, Shape>& shapes() {
  // Built once, on the first call. The keys are capitals only, so lowercase letters come out
  // blank. Every row of a shape has the same width: 7 units for M, 4 for the blank, 6 for the
  // rest.
  static const std::map<char, Shape> table = {
      {'A',
       {".####.", "##..##", "##..##", "##..##", "######", "##..##", "##..##", "##..##", "##..##"}},
      {'D',
       {"#####.", "##..##", "##..##", "##..##", "##..##", "##..##", "##..##", "##..##", "#####."}},
      {'E',
       {"######", "##....", "##....", "##....", "#####.", "##....", "##....", "##....", "######"}},
      {'G',
       {".####.", "##..##", "##....", "##....", "##.###", "##..##", "##..##", "##..##", ".#####"}},
      {'K',
       {"##..##", "##..##", "##.##.", "####..", "###...", "####..", "##.##.", "##..##", "##..##"}},
      {'L',
       {"##....", "##....", "##....", "##....", "##....", "##....", "##....", "##....", "######"}},
      {'M',
       {"##...##", "###.###", "#######", "##.#.##", "##...##", "##...##", "##...##", "##...##",
        "##...##"}},
      {'N',
       {"##..##", "###.##", "###.##", "######", "##.###", "##.###", "##..##", "##..##", "##..##"}},
      {'O',
       {".####.", "##..##", "##..##", "##..##", "##..##", "##..##", "##..##", "##..##", ".####."}},
      {'P',
       {"#####.", "##..##", "##..##", "##..##", "#####.", "##....", "##....", "##....", "##...."}},
      {'R',
       {"#####.", "##..##", "##..##", "##..##", "#####.", "####..", "##.##.", "##..##", "##..##"}},
      {'V',
       {"##..##", "##..##", "##..##", "##..##", "##..##", "##..##", ".####.", ".####.", "..##.."}},
      {' ', {"....", "....", "....", "....", "....", "....", "....", "....", "...."}},
  };
  return table;
}

void drawFace(int x, int y, std::string_view word, const LetterStyle& style, bool shadow) {
  int left = x;
  for (char letter : word) {
    const Shape& shape = letterShape(letter);
    for (int row = 0; row < static_cast<int>(shape.size()); ++row) {
      // With the default splitRow of 4, unit rows 0 to 3 take the upper colour and rows 4 to 8 the
      // lower one. The shadow pass paints every row in style.shadow.
      const int colour = shadow ? style.shadow : (row < style.splitRow ? style.upper : style.lower);
      for (int column = 0; column < static_cast<int>(shape[row].size()); ++column) {
        if (shape[row][column] != '#') continue;
        // Each ink unit becomes a filled box of scaleX x scaleY pixels. For example, column 2 at
        // scaleX 2 covers pixels left+4 to left+5.
        const int px = left + column * style.scaleX, py = y + row * style.scaleY;
        services::drawLine(px, py, px + style.scaleX - 1, py + style.scaleY - 1, colour,
                           services::kFilledBox);
      }
    }
    // For example, 'A' is 6 units wide; with a gap of 1 at scale 2 the next letter starts 14
    // pixels on.
    left += (static_cast<int>(shape.front().size()) + style.gap) * style.scaleX;
  }
}

}  // namespace

const std::vector<std::string>& letterShape(char letter) {
  const auto& table = shapes();
  const auto found = table.find(letter);
  return found != table.end() ? found->second : table.at(' ');
}

int letteringWidth(std::string_view word, const LetterStyle& style) {
  int units = 0;
  // For example, "DO" in the default style is 6 + 6 units plus one gap, so 13 units, or 26 pixels.
  // An empty word is 0, and the gap after the last letter is not counted.
  for (char letter : word) units += static_cast<int>(letterShape(letter).front().size());
  if (!word.empty()) units += style.gap * (static_cast<int>(word.size()) - 1);
  return units * style.scaleX;
}

void drawLettering(int x, int y, std::string_view word, const LetterStyle& style) {
  // The face is drawn after the shadow so that it covers the shadow wherever the two overlap.
  if (style.shadow >= 0) drawFace(x + style.shadowX, y + style.shadowY, word, style, true);
  drawFace(x, y, word, style, false);
}

void drawSmallText(int x, int y, std::string_view text, int colour) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::uint8_t* shape = host::glyph(static_cast<std::uint8_t>(text[i]));
    for (int row = 0; row < 8; ++row) {
      for (int column = 0; column < 8; ++column) {
        // Bit 7 of each glyph row is the leftmost column, and each character sits 8 pixels to the
        // right of the one before.
        if (shape[row] & (0x80 >> column)) {
          services::setPixel(x + 8 * static_cast<int>(i) + column, y + row, colour);
        }
      }
    }
  }
}

}  // namespace picture
