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
  last_ = Picture{};
  width_ = height_ = factorX_ = factorY_ = 0;
}

void SharpScaler::setScaling(Scaling scaling) {
  scaling_ = scaling;
}

void SharpScaler::draw(SDL_Renderer* renderer, const Picture& picture, const SDL_Rect& target) {
  if (target.w <= 0 || target.h <= 0) return;
  // The smallest whole multiples that reach the target's size.
  const bool sharp = scaling_ == Scaling::sharp;
  const int fx = sharp ? std::max(1, (target.w + picture.width - 1) / picture.width) : 1;
  const int fy = sharp ? std::max(1, (target.h + picture.height - 1) / picture.height) : 1;
  if (picture.width != width_ || picture.height != height_ || fx != factorX_ || fy != factorY_) {
    release();
    width_ = picture.width;
    height_ = picture.height;
    factorX_ = fx;
    factorY_ = fy;
    source_ = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                width_, height_);
    if (source_ == nullptr) return;
    SDL_SetTextureScaleMode(
        source_, scaling_ == Scaling::smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    if (sharp) {
      enlarged_ = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET,
                                    width_ * fx, height_ * fy);
      if (enlarged_ != nullptr) SDL_SetTextureScaleMode(enlarged_, SDL_ScaleModeLinear);
      enlargedWhole_ = false;
    }
  }
  if (source_ == nullptr) return;
  // The rows that differ from the picture uploaded last.
  int first = 0, end = picture.height;
  if (last_.pixels.size() == picture.pixels.size()) {
    const auto row = [&](int y) {
      return std::equal(picture.pixels.begin() + y * picture.width,
                        picture.pixels.begin() + (y + 1) * picture.width,
                        last_.pixels.begin() + y * picture.width);
    };
    while (first < end && row(first)) ++first;
    while (end > first && row(end - 1)) --end;
  }
  if (first < end) {
    const SDL_Rect rows{0, first, picture.width, end - first};
    SDL_UpdateTexture(source_, &rows, picture.pixels.data() + first * picture.width,
                      picture.width * static_cast<int>(sizeof(std::uint32_t)));
    last_ = picture;
  }
  if (enlarged_ == nullptr || SDL_SetRenderTarget(renderer, enlarged_) != 0) {
    // Integer or smooth scaling, or no render targets: straight to the window.
    SDL_RenderCopy(renderer, source_, nullptr, &target);
    return;
  }
  if (!enlargedWhole_) {
    first = 0;
    end = picture.height;
    enlargedWhole_ = true;
  }
  if (first < end) {
    const SDL_Rect from{0, first, picture.width, end - first};
    const SDL_Rect to{0, first * fy, picture.width * fx, (end - first) * fy};
    SDL_RenderCopy(renderer, source_, &from, &to);
  }
  SDL_SetRenderTarget(renderer, nullptr);
  SDL_RenderCopy(renderer, enlarged_, nullptr, &target);
}

}  // namespace host::sdl
