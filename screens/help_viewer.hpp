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

// Where and how the text viewer shows its lines.
struct TextView {
  // The window's interior: rows top..bottom, columns left..right of the
  // text screen.
  std::int16_t top = 0, left = 0, bottom = 0, right = 0;
  std::int16_t frameStyle = 0;       // as windows::WINDOW draws it
  std::int16_t windowAttribute = 0;  // the frame's colours, as MAKEATTR makes them
  std::int16_t textAttribute = 0;    // the lines' colours
  std::int16_t titleColour = 0;      // as windows::WINDOW takes it
  std::string title;
  std::int16_t page = 0;    // the text page shown
  std::int16_t noWait = 0;  // goes to every screen write
};

// Shows lines[1..] (lines[0] unused) in a framed window, until G or g is
// pressed. The view is composed off-screen and copied in one sweep.
void runTextViewer(const std::vector<std::string>& lines, const TextView& view);

// The viewer's scrolling keys.
enum class Scroll { lineUp, lineDown, pageUp, pageDown };

// The first line shown after a scrolling key, for first line f, page height
// h and n lines.
int scrolledFirstLine(Scroll key, int f, int h, int n);

}  // namespace screens
