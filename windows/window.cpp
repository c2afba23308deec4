/*
 * Draws a framed text-screen window for WINDOW. The call's settings are folded into a Look, each
 * frame's lines are built with frameLines and placeTitle, and they are written through
 * devices::VPRINTA. A shadow is added either by printing shade characters or by recolouring cells
 * with devices::VATTRBOX. With explode nonzero and an upright rectangle, frames are drawn from the
 * centre outwards, each over the last, with an optional pause; otherwise the window is drawn once.
 * Every write uses look.page and look.noWait, and at the end the title, explode and shadow
 * arguments are reset.
 */
#include "windows/window.hpp"

#include <algorithm>

#include "devices/clock.hpp"
#include "devices/text_output.hpp"
#include "services/display.hpp"
#include "services/errors.hpp"
#include "windows/frame_lines.hpp"

namespace windows {
namespace {

constexpr char kShade = '\xB0';            // light shade, of the shadow of characters
constexpr std::int16_t kHiddenShadow = 0;  // black on black: hides what lies beneath
constexpr std::int16_t kDarkShadow = 8;    // dark grey on black: lets it show through

std::int16_t i16(int value) {
  return static_cast<std::int16_t>(value);
}

// Holds the per-call settings shared by every frame. The title is a copy, so clearing the caller's
// title after drawing does not affect it.
struct Look {
  int style;
  std::int16_t attribute, titleAttribute;
  int shadow, titleColour;
  std::string title;
  std::int16_t page, noWait;
};

void print(const std::string& text, int row, int column, std::int16_t attribute, const Look& look) {
  devices::VPRINTA(text, i16(row), i16(column), attribute, look.page, look.noWait);
}

void recolour(int top, int left, int bottom, int right, std::int16_t attribute, const Look& look) {
  devices::VATTRBOX(i16(top), i16(left), i16(bottom), i16(right), attribute, look.page,
                    look.noWait);
}

// The border sits one cell outside f, so these shadows start two columns left of the left border
// (f.left - 3 and f.left - 2) and on the row below the bottom border (f.bottom + 2).
void drawShadow(const Rect& f, const Look& look) {
  const int width = f.right - f.left + 1;
  if (look.shadow > 0) {
    const auto attribute = i16(look.shadow);
    for (int row = f.top; row <= f.bottom + 1; ++row) {
      print(std::string(2, kShade), row, f.left - 3, attribute, look);
    }
    // The bottom row runs width + 2 cells from f.left - 3, ending at f.right - 1; for columns 6-9
    // that is columns 3 to 8. The max keeps the count from going negative when right is left of
    // left.
    print(std::string(static_cast<std::size_t>(std::max(width + 2, 0)), kShade), f.bottom + 2,
          f.left - 3, attribute, look);
  } else if (look.shadow >= -2) {
    // Recolouring keeps the characters underneath, so they show through in attribute 0 or 8.
    const std::int16_t attribute = look.shadow == -1 ? kHiddenShadow : kDarkShadow;
    recolour(f.top, f.left - 3, f.bottom + 1, f.left - 2, attribute, look);
    recolour(f.bottom + 2, f.left - 3, f.bottom + 2, f.right - 1, attribute, look);
  } else {
    // Any shadow below -2 goes to the right instead. It covers columns f.right + 2 and f.right + 3
    // down to the bottom shadow row, and that row starts from f.left + 1.
    recolour(f.top, f.right + 2, f.bottom + 2, f.right + 3, kDarkShadow, look);
    recolour(f.bottom + 2, f.left + 1, f.bottom + 2, f.right + 2, kDarkShadow, look);
  }
}

// Draws one frame. titleMarked: once the title has been placed with a title
// colour, it is redrawn in every later frame of the call.
void drawFrame(const Rect& f, const Look& look, bool& titleMarked) {
  const int width = f.right - f.left + 1;
  FrameLines lines = frameLines(look.style, width);
  // The title is marked only if it fit and has its own colour. With titleColour -1 the title still
  // sits in the border, but in the window's attribute.
  if (placeTitle(lines.top, look.title, width) && look.titleColour != -1) titleMarked = true;
  print(lines.top, f.top - 1, f.left - 1, look.attribute, look);
  // Printed after the top line, so the brackets keep the window attribute while the title
  // characters take the title attribute. f.left + 1 is just past the opening bracket.
  if (titleMarked) print(look.title, f.top - 1, f.left + 1, look.titleAttribute, look);
  for (int row = f.top; row <= f.bottom; ++row) {
    print(lines.middle, row, f.left - 1, look.attribute, look);
  }
  print(lines.bottom, f.bottom + 1, f.left - 1, look.attribute, look);
  if (look.shadow != 0) drawShadow(f, look);
}

}  // namespace

void WINDOW(const std::int16_t& top, const std::int16_t& left, const std::int16_t& bottom,
            const std::int16_t& right, std::int16_t& style, const std::int16_t& foreground,
            const std::int16_t& background, std::int16_t& explode, std::int16_t& shadow,
            const std::int16_t& titleColour, std::string& title, const std::int16_t& page,
            const std::int16_t& noWait) {
  const services::ModuleScope module("WINDOW");
  services::hideCursor();
  // Written back through the reference, so the caller's style is 0 afterwards.
  if (style < 0 || style > 4) style = 0;
  // Everything is read before anything is written back: the caller may pass
  // one variable for several arguments.
  const Rect window{top, left, bottom, right};
  Look look{style, 0, 0, shadow, titleColour, title, page, noWait};
  devices::MAKEATTR(foreground, background, look.attribute);
  // Below 32, titleColour is a foreground colour combined with the window's background. From 32
  // upwards it is used as a full attribute.
  if (titleColour < 32) {
    devices::MAKEATTR(titleColour, background, look.titleAttribute);
  } else {
    look.titleAttribute = titleColour;
  }
  // Copied before explode is reset, so the pause still applies to every frame.
  const std::int32_t pause = explode;
  bool titleMarked = false;
  // A non-upright rectangle is drawn once, even when explode is set.
  if (explode != 0 && upright(window)) {
    Rect frame = centreOf(window);
    do {
      grow(frame, window);
      drawFrame(frame, look, titleMarked);
      // Only a positive explode pauses; a negative one grows without waiting.
      if (pause > 0) devices::WAITSCAN(pause);
    } while (frame != window);
  } else {
    drawFrame(window, look, titleMarked);
  }
  title.clear();
  explode = 0;
  shadow = 0;
}

}  // namespace windows
