// What the two framed-window routines share: the three line texts of a frame
// style, the title set into the top line, and the growing from the centre.
#pragma once

#include <cstdint>
#include <string>

namespace windows {

// The top, middle and bottom line of a window whose interior is width cells
// wide: each width + 2 characters of code page 437.
struct FrameLines {
  std::string top, middle, bottom;
};

// Styles 0 (blank), 1 (single), 2 (double), 3 (double sides, single top and
// bottom) and 4 (single sides, double top and bottom). Any other style draws
// as style 0.
FrameLines frameLines(int style, int width);

// Puts "[" + title + "]" into the top line after its corner when the title
// is not empty and at most width - 3 characters long. True when placed.
bool placeTitle(std::string& top, const std::string& title, int width);

// The interior of one frame of a window.
struct Rect {
  int top, left, bottom, right;
  bool operator==(const Rect&) const = default;
};

// The rectangle a growing window starts from: its centre, which for an even
// width or height is inverted and is never drawn itself.
Rect centreOf(const Rect& window);
// One growth step towards the window: three columns out on each side and
// one row up and down, each held to the window's edges.
void grow(Rect& frame, const Rect& window);
// Whether a window with this interior can be drawn or grown at all: an
// inverted rectangle never reaches its end when growing.
bool upright(const Rect& window);

}  // namespace windows
