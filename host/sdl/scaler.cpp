#include "host/sdl/scaler.hpp"

#include <algorithm>

namespace host::sdl {

SharpScaler::~SharpScaler() {
  release();
}

void SharpScaler::release() {
  if (source_ != nullptr) SDL_DestroyTexture(source_);
  if (enlarged_ != nullptr) SDL_DestroyTexture(enlarged_);
  source_ = enlarged_ = nullptr;
}

void SharpScaler::draw(SDL_Renderer* renderer, const Picture& picture, const SDL_Rect& target) {
  if (target.w <= 0 || target.h <= 0) return;
  // The smallest whole multiples that reach the target's size.
  const int fx = std::max(1, (target.w + picture.width - 1) / picture.width);
  const int fy = std::max(1, (target.h + picture.height - 1) / picture.height);
  if (picture.width != width_ || picture.height != height_ || fx != factorX_ || fy != factorY_) {
    release();
    width_ = picture.width;
    height_ = picture.height;
    factorX_ = fx;
    factorY_ = fy;
    source_ = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                width_, height_);
    SDL_SetTextureScaleMode(source_, SDL_ScaleModeNearest);
    enlarged_ = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET,
                                  width_ * fx, height_ * fy);
    if (enlarged_ != nullptr) SDL_SetTextureScaleMode(enlarged_, SDL_ScaleModeLinear);
  }
  if (source_ == nullptr) return;
  SDL_UpdateTexture(source_, nullptr, picture.pixels.data(),
                    picture.width * static_cast<int>(sizeof(std::uint32_t)));
  if (enlarged_ == nullptr || SDL_SetRenderTarget(renderer, enlarged_) != 0) {
    // No render targets: plain nearest-neighbour scaling.
    SDL_RenderCopy(renderer, source_, nullptr, &target);
    return;
  }
  SDL_RenderCopy(renderer, source_, nullptr, nullptr);
  SDL_SetRenderTarget(renderer, nullptr);
  SDL_RenderCopy(renderer, enlarged_, nullptr, &target);
}

}  // namespace host::sdl
