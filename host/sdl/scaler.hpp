// Shows a picture in a rectangle of any size with sharp pixels: the picture is
// first enlarged by whole multiples (every pixel the same size), then brought
// to the rectangle's size with linear filtering, which only softens the seams
// between pixels instead of making some pixels wider than others.
#pragma once

#include <SDL.h>

#include "host/render.hpp"

namespace host::sdl {

class SharpScaler {
 public:
  SharpScaler() = default;
  ~SharpScaler();
  SharpScaler(const SharpScaler&) = delete;
  SharpScaler& operator=(const SharpScaler&) = delete;

  void draw(SDL_Renderer* renderer, const Picture& picture, const SDL_Rect& target);
  // Frees the textures; called before their renderer goes.
  void release();

 private:
  SDL_Texture* source_ = nullptr;    // the picture at native size
  SDL_Texture* enlarged_ = nullptr;  // the picture at whole multiples
  int width_ = 0, height_ = 0, factorX_ = 0, factorY_ = 0;
};

}  // namespace host::sdl
