// Scales the picture into a frame the size of the window's output, black
// around the picture's rectangle, and keeps it, so that a change costs only
// the rows it touches. Sharp: the picture is first enlarged by whole
// multiples (every pixel the same size), then brought to the rectangle's
// size with linear filtering, which only softens the seams between pixels
// instead of making some pixels wider than others. Integer: the rectangle is
// a whole multiple already, each pixel a block. Smooth: linear filtering all
// the way. The filters compute exactly what SDL's software renderer computes
// for the same stretches, so every window shows the same pixels.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "host/pc/render.hpp"
#include "host/sdl/settings.hpp"

namespace host::sdl {

// Rows [first, end) of the frame.
struct Band {
  int first = 0, end = 0;
  bool empty() const { return first >= end; }
};

class Scaler {
 public:
  void setScaling(Scaling scaling);
  // Brings the frame up to date with the picture in the rectangle target of
  // a frame of width x height, and returns the rows that changed. A new
  // size, rectangle, scaling or picture size redraws the whole frame.
  Band update(const Picture& picture, int width, int height, const SDL_Rect& target);
  // The next update redraws the whole frame.
  void forget() { width_ = 0; }

  // The frame, 0xRRGGBB row by row from the top.
  const std::vector<std::uint32_t>& frame() const { return frame_; }
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  // Where a row or column of the output takes its source from: linear
  // filtering mixes `at` and `at + 1` (or `at` alone when `next` is 0) by
  // `fraction` 128ths; the nearest pixel is `at`.
  struct Tap {
    int at = 0;
    int next = 0;
    int fraction = 0;
  };
  void layOut(const Picture& picture, int width, int height, const SDL_Rect& target);
  // Output rows [first, end), columns [left, right) of the rectangle.
  void scaleRows(int first, int end, int left, int right);

  Scaling scaling_ = Scaling::sharp;
  int width_ = 0, height_ = 0;
  SDL_Rect target_{};
  Scaling laidOutFor_ = Scaling::sharp;
  int factorX_ = 1, factorY_ = 1;  // of the sharp scaling's whole multiples
  Picture last_;                   // the picture the frame shows
  Picture enlarged_;               // sharp: last_ at whole multiples
  std::vector<Tap> rows_, columns_;
  std::vector<std::uint32_t> frame_;
};

}  // namespace host::sdl
