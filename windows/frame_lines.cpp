/*
 * Builds the text of a frame's lines and the rectangles a growing window passes through.
 * frameLines picks one of four code page 437 styles, or blanks for any other, and placeTitle
 * overwrites part of the top line. centreOf, grow and upright give CWINDOW's growth loop its
 * start, its steps and its guard.
 */
#include "windows/frame_lines.hpp"

#include <algorithm>

namespace windows {
namespace {

struct Style {
  char topLeft, top, topRight, side, bottomLeft, bottom, bottomRight;
};

// Code page 437 box drawing characters of the styles 1-4.
constexpr Style kStyles[] = {
    {'\xDA', '\xC4', '\xBF', '\xB3', '\xC0', '\xC4', '\xD9'},  // single
    {'\xC9', '\xCD', '\xBB', '\xBA', '\xC8', '\xCD', '\xBC'},  // double
    {'\xD6', '\xC4', '\xB7', '\xBA', '\xD3', '\xC4', '\xBD'},  // double sides
    {'\xD5', '\xCD', '\xB8', '\xB3', '\xD4', '\xCD', '\xBE'},  // double top and bottom
};

}  // namespace

FrameLines frameLines(int style, int width) {
  // A negative width counts as zero inner cells, leaving lines of only their two end characters.
  const auto inner = static_cast<std::size_t>(std::max(width, 0));
  if (style < 1 || style > 4) {
    const std::string blank(inner + 2, ' ');
    return {blank, blank, blank};
  }
  const Style& s = kStyles[style - 1];
  return {s.topLeft + std::string(inner, s.top) + s.topRight,
          s.side + std::string(inner, ' ') + s.side,
          s.bottomLeft + std::string(inner, s.bottom) + s.bottomRight};
}

bool placeTitle(std::string& top, const std::string& title, int width) {
  // Width - 3 leaves room for both brackets and at least one border character before the far
  // corner: with width 10, "[ABCDEFG]" fills positions 1-9 and position 10 stays border.
  if (title.empty() || static_cast<int>(title.size()) > width - 3) return false;
  top.replace(1, title.size() + 2, "[" + title + "]");
  return true;
}

Rect centreOf(const Rect& window) {
  // The halves truncate. Columns 5-37 (width 33) give h 16 and a centre column 21-21, whose first
  // growth is 18-24. Width 4 gives h 2 and an inverted centre, left after right.
  const int h = (window.right - window.left + 1) / 2;
  const int v = (window.bottom - window.top + 1) / 2;
  return {window.top + v, window.left + h, window.bottom - v, window.right - h};
}

void grow(Rect& frame, const Rect& window) {
  if (frame.left > window.left) frame.left = std::max(frame.left - 3, window.left);
  if (frame.right < window.right) frame.right = std::min(frame.right + 3, window.right);
  if (frame.top > window.top) frame.top -= 1;
  if (frame.bottom < window.bottom) frame.bottom += 1;
}

bool upright(const Rect& window) {
  return window.top <= window.bottom && window.left <= window.right;
}

}  // namespace windows
