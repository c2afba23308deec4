// The help text PELKAR.HLP in a scrolling window on the text screen.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace screens {

// The most lines the help shows; a longer file shows its first ones.
constexpr int kHelpLines = 90;

// Leaves the graphics screen for the help text until G is pressed, then puts
// the graphics screen back; during a game the clock is set back as well.
void showHelp();

// Shows lines[1..] (lines[0] unused) in a framed window whose interior is
// rows top..bottom and columns left..right of the text screen, until G or g
// is pressed. The view is composed off-screen and copied in one sweep.
void runTextViewer(const std::vector<std::string>& lines, std::int16_t top, std::int16_t left,
                   std::int16_t bottom, std::int16_t right, std::int16_t style,
                   std::int16_t windowAttr, std::int16_t textAttr, std::int16_t titleColour,
                   const std::string& title, std::int16_t page, std::int16_t noWait);

// The viewer's scrolling keys.
enum class Scroll { lineUp, lineDown, pageUp, pageDown };

// The first line shown after a scrolling key, for first line f, page height
// h and n lines.
int scrolledFirstLine(Scroll key, int f, int h, int n);

}  // namespace screens
