// Shows a picture in a rectangle of any size. Sharp: the picture is first
// enlarged by whole multiples (every pixel the same size), then brought to
// the rectangle's size with linear filtering, which only softens the seams
// between pixels instead of making some pixels wider than others. Integer:
// the rectangle is a whole multiple already, each pixel a block. Smooth:
// linear filtering all the way. Only the rows that changed since the last
// picture are uploaded and enlarged again.
#pragma once

#include <SDL.h>

#include "host/render.hpp"
#include "host/sdl/settings.hpp"

namespace host::sdl {

class SharpScaler {
 public:
  SharpScaler() = default;
  ~SharpScaler();
  SharpScaler(const SharpScaler&) = delete;
  SharpScaler& operator=(const SharpScaler&) = delete;

  void setScaling(Scaling scaling);
  void draw(SDL_Renderer* renderer, const Picture& picture, const SDL_Rect& target);
  // Frees the textures; called before their renderer goes.
  void release();

 private:
  Scaling scaling_ = Scaling::sharp;
  SDL_Texture* source_ = nullptr;    // the picture at native size
  SDL_Texture* enlarged_ = nullptr;  // the picture at whole multiples
  bool enlargedWhole_ = false;       // enlarged_ holds all of source_
  int width_ = 0, height_ = 0, factorX_ = 0, factorY_ = 0;
  Picture last_;  // what source_ holds
};

}  // namespace host::sdl
