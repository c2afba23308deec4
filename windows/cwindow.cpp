/*
 * Draws a framed, optionally titled and shadowed window on the graphics screen by printing whole
 * line texts from frameLines through GPRINT, one row at a time. CWINDOW reads all its arguments
 * into a Rect and a Look. It then either draws the window once or, when explode is -1 and the
 * rectangle is upright, starts from centreOf and draws each grown frame until it equals the
 * window. Afterwards it empties the title and zeroes explode and shadow.
 */
#include "windows/cwindow.hpp"

#include <algorithm>

#include "devices/text_output.hpp"
#include "services/display.hpp"
#include "services/errors.hpp"
#include "windows/frame_lines.hpp"

namespace windows {
namespace {

// The drawing arguments as read at the call. The title is held by value, so clearing the caller's
// title afterwards leaves the frames still to draw unchanged.
struct Look {
  int style, foreground, background;
  bool shadow;
  int titleColour;
  std::string title;
  std::int16_t noWait;
};

void print(const std::string& text, int row, int column, int foreground, int background,
           std::int16_t noWait) {
  const auto r = static_cast<std::int16_t>(row), c = static_cast<std::int16_t>(column);
  const auto fg = static_cast<std::int16_t>(foreground), bg = static_cast<std::int16_t>(background);
  devices::GPRINT(text, r, c, fg, bg, noWait);
}

void drawFrame(const Rect& f, const Look& look) {
  const int width = f.right - f.left + 1;
  FrameLines lines = frameLines(look.style, width);
  placeTitle(lines.top, look.title, width);
  print(lines.top, f.top - 1, f.left - 1, look.foreground, look.background, look.noWait);
  // The title's text again in its own colour: where it was placed this lands
  // on its characters and leaves the brackets in the border's colour.
  if (look.titleColour != -1) {
    print(look.title, f.top - 1, f.left + 1, look.titleColour, look.background, look.noWait);
  }
  for (int row = f.top; row <= f.bottom; ++row) {
    print(lines.middle, row, f.left - 1, look.foreground, look.background, look.noWait);
  }
  print(lines.bottom, f.bottom + 1, f.left - 1, look.foreground, look.background, look.noWait);
  if (look.shadow) {
    for (int row = f.top; row <= f.bottom + 1; ++row) {
      print("  ", row, f.left - 3, 0, 0, look.noWait);
    }
    // The shadow's bottom row starts under the side shadow and runs width + 3 cells, up to the
    // interior's right column: for interior columns 10-20, it covers columns 7-20.
    print(std::string(static_cast<std::size_t>(std::max(width + 3, 0)), ' '), f.bottom + 2,
          f.left - 3, 0, 0, look.noWait);
  }
}

}  // namespace

void CWINDOW(const std::int16_t& top, const std::int16_t& left, const std::int16_t& bottom,
             const std::int16_t& right, const std::int16_t& style, const std::int16_t& foreground,
             const std::int16_t& background, std::int16_t& explode, std::int16_t& shadow,
             const std::int16_t& titleColour, std::string& title, const std::int16_t& noWait) {
  const services::ModuleScope module("CWINDOW");
  services::hideCursor();
  // Everything is read before anything is written back: the caller may pass
  // one variable for several arguments.
  const Rect window{top, left, bottom, right};
  const Look look{style, foreground, background, shadow != 0, titleColour, title, noWait};
  const bool growing = explode == -1;
  // An inverted rectangle never grows into itself, so it is drawn once as given.
  if (growing && upright(window)) {
    Rect frame = centreOf(window);
    // Growing before the first drawing keeps an inverted centre of an even size off the screen. A
    // 1x1 centre already equals the window, so it is drawn just once.
    do {
      grow(frame, window);
      drawFrame(frame, look);
    } while (frame != window);
  } else {
    drawFrame(window, look);
  }
  title.clear();
  explode = 0;
  shadow = 0;
}

}  // namespace windows
