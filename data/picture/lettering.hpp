// The lettering of the start-up picture: the game's own bold capitals, drawn
// unit by unit in any size, and the PC's 8x8 characters placed at any pixel.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace picture {

// How a word of bold capitals is drawn. Each unit of a letter's shape becomes
// scaleX x scaleY pixels. Unit rows above splitRow take the upper colour, the
// rest the lower one (a two-tone "chrome" face); behind the face lies a copy in
// the shadow colour, moved by (shadowX, shadowY) pixels. A shadow colour of -1
// draws no shadow.
struct LetterStyle {
  int scaleX = 2;
  int scaleY = 2;
  int upper = 3;
  int lower = 1;
  int splitRow = 4;
  int shadow = 2;
  int shadowX = 1;
  int shadowY = 1;
  int gap = 1;  // units between two letters
};

// The shape of a bold capital: rows of '#' (ink) and '.' (none), all as wide
// as the letter. Letters without a shape of their own come out as a blank.
const std::vector<std::string>& letterShape(char letter);

// Width in pixels of a word in the given style, shadow not counted.
int letteringWidth(std::string_view word, const LetterStyle& style);

// Draws the word with its top-left unit at (x, y).
void drawLettering(int x, int y, std::string_view word, const LetterStyle& style);

// The PC's 8x8 characters with their top-left corner at (x, y): only the ink is
// drawn, in the given colour; what lies between the strokes stays as it was.
void drawSmallText(int x, int y, std::string_view text, int colour);

}  // namespace picture
