/*
 * Turns the machine's display memory into RGB pictures: graphics mode sends each 2-bit pixel
 * through a four-colour palette at 320x200, and text mode draws 80x25 cells in an 8x8 font at
 * 640x200, with blinking characters and the cursor following the blink phase. displayBlinks tells
 * a front end whether the blink phase can change what is seen. ShownPicture keeps a copy of the
 * state last presented, so changed() can spare a redraw; shown() must be called after each frame
 * is presented.
 */
#include "host/pc/render.hpp"

#include <cstring>

#include "host/pc/font.hpp"

namespace host {

// Colours are written as 0xRRGGBB: black, cyan, magenta and white.
const std::uint32_t kGraphicsPalette[4] = {0x000000, 0x55FFFF, 0xFF55FF, 0xFFFFFF};
const std::uint32_t kTextPalette[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                        0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                        0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

namespace {

// The picture's size set, its pixels kept if they fit.
void sizeFor(Picture& p, int width, int height) {
  p.width = width;
  p.height = height;
  // resize keeps the buffer when the size is unchanged, so a Picture reused frame after frame is
  // not reallocated.
  p.pixels.resize(static_cast<std::size_t>(width) * height);
}

void renderGraphics(const Machine& m, Picture& p) {
  sizeFor(p, kScreenWidth, kScreenHeight);
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      p.pixels[static_cast<std::size_t>(y) * p.width + x] =
          kGraphicsPalette[videoPixel(m.video.data(), x, y)];
    }
  }
}

void renderText(const Machine& m, bool blinkOn, Picture& p) {
  sizeFor(p, kTextColumns * 8, kTextRows * 8);
  const auto& d = m.display;
  for (int row = 0; row < kTextRows; ++row) {
    for (int col = 0; col < kTextColumns; ++col) {
      const int cell = (row * kTextColumns + col) * 2;
      // Attribute bits 0-3 are the foreground, bits 4-6 the background and bit 7 blink: 0x87 is
      // light grey on black, hidden in the off phase.
      const std::uint8_t attr = m.text[cell + 1];
      const std::uint8_t* shape = glyph(m.text[cell]);
      const std::uint32_t fg = kTextPalette[attr & 15];
      const std::uint32_t bg = kTextPalette[(attr >> 4) & 7];
      const bool hidden = (attr & 0x80) != 0 && !blinkOn;
      // Cursor positions count from 1, hence the +1; the cursor shows only in the on phase.
      const bool cursorHere =
          d.cursorVisible && blinkOn && d.cursorRow == row + 1 && d.cursorColumn == col + 1;
      for (int gy = 0; gy < 8; ++gy) {
        std::uint8_t bits = hidden ? 0 : shape[gy];
        // The cursor fills pixel rows 6 and 7 of its cell in the foreground colour.
        if (cursorHere && gy >= 6) bits = 0xFF;
        auto* out = &p.pixels[static_cast<std::size_t>(row * 8 + gy) * p.width + col * 8];
        for (int gx = 0; gx < 8; ++gx) out[gx] = (bits & (0x80 >> gx)) ? fg : bg;
      }
    }
  }
}

}  // namespace

void renderDisplay(const Machine& m, bool blinkOn, Picture& into) {
  if (m.display.mode == 1) {
    renderGraphics(m, into);
  } else {
    renderText(m, blinkOn, into);
  }
}

Picture renderDisplay(const Machine& m, bool blinkOn) {
  Picture p;
  renderDisplay(m, blinkOn, p);
  return p;
}

bool displayBlinks(const Machine& m) {
  if (m.display.mode == 1) return false;
  if (m.display.cursorVisible) return true;
  // Attribute bytes sit at odd offsets; only page 0's 2000 cells are checked.
  for (int i = 1; i < kTextColumns * kTextRows * 2; i += 2) {
    if (m.text[i] & 0x80) return true;
  }
  return false;
}

bool ShownPicture::changed(const Machine& m, bool blinkOn) const {
  const auto& d = m.display;
  // Nothing shown yet, or a change of mode, always calls for a redraw.
  if (!shown_ || d.mode != display_.mode) return true;
  if (d.mode == 1) return m.video != video_;
  // In text mode a change of blink phase alone counts as a change, and the comparison covers all
  // four text pages.
  return blinkOn != blink_ || d.cursorRow != display_.cursorRow ||
         d.cursorColumn != display_.cursorColumn || d.cursorVisible != display_.cursorVisible ||
         std::memcmp(m.text.data(), text_.data(), text_.size()) != 0;
}

void ShownPicture::shown(const Machine& m, bool blinkOn) {
  shown_ = true;
  blink_ = blinkOn;
  video_ = m.video;
  std::memcpy(text_.data(), m.text.data(), text_.size());
  display_ = m.display;
}

}  // namespace host
