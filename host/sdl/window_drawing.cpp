// How the window puts the picture on the screen: the display rendered and
// scaled, then only the rows that changed sent out, through a GPU's renderer
// where there is one, else through the window's own pixels.
#include <cstring>
#include <filesystem>
#include <string>

#include "host/pc/render.hpp"
#include "host/sdl/drawing.hpp"
#include "host/sdl/layout.hpp"
#include "host/sdl/window.hpp"

namespace host::sdl {
namespace {

// Whether a GPU renders for this renderer: a software rasterizer behind
// OpenGL (as under a virtual X server) costs more than SDL's own software
// renderer, and loads threads and memory for nothing.
bool renderedInHardware(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0) return false;
  if (std::strcmp(info.name, "software") == 0) return false;
  if (std::strncmp(info.name, "opengl", 6) != 0) return true;
  using GetString = const unsigned char* (*)(unsigned);
  constexpr unsigned kGlRenderer = 0x1F01;
  const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* name = getString != nullptr ? getString(kGlRenderer) : nullptr;
  if (name == nullptr) return true;
  const std::string rasterizer = reinterpret_cast<const char*>(name);
  for (const char* soft : {"llvmpipe", "softpipe", "Software", "swrast"}) {
    if (rasterizer.find(soft) != std::string::npos) return false;
  }
  return true;
}

// A GPU's render node: without one, OpenGL could only be drawn in software.
bool gpuPresent() {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
    if (entry.path().filename().string().starts_with("renderD")) return true;
  }
  return false;
}

}  // namespace

SDL_Renderer* makeRenderer(SDL_Window* window) {
  if (SDL_GetHint(SDL_HINT_RENDER_DRIVER) != nullptr) return SDL_CreateRenderer(window, -1, 0);
  if (gpuPresent()) {
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (renderer != nullptr && renderedInHardware(renderer)) return renderer;
    if (renderer != nullptr) SDL_DestroyRenderer(renderer);
  }
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  return nullptr;
}

void Window::outputSize(int& width, int& height) const {
  if (renderer_ != nullptr) {
    SDL_GetRendererOutputSize(renderer_, &width, &height);
  } else {
    SDL_GetWindowSizeInPixels(window_, &width, &height);
  }
}

SDL_Rect Window::pictureRect() const {
  int w = 0, h = 0;
  outputSize(w, h);
  const bool graphics = machine().display.mode == 1;
  return sdl::pictureRect(w, h, graphics ? kScreenWidth : 2 * kScreenWidth, kScreenHeight,
                          settings_.scaling, settings_.aspect);
}

void Window::present(bool blink) {
  const auto& m = machine();
  renderDisplay(m, blink, picture_);
  int w = 0, h = 0;
  outputSize(w, h);
  Band band = scaler_.update(picture_, w, h, pictureRect());
  // The window itself was dirtied (shown again, resized): all of it goes out.
  if (dirtyWindow_) band = {0, scaler_.height()};
  dirtyWindow_ = false;
  shownPicture_.shown(m, blink);
  if (!band.empty()) show(band);
}

void Window::show(Band band) {
  const int w = scaler_.width(), h = scaler_.height();
  const std::uint32_t* rows = scaler_.frame().data() + static_cast<std::ptrdiff_t>(band.first) * w;
  if (renderer_ == nullptr) {
    // Only the rows that changed are written and sent to the X server.
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface == nullptr || surface->w != w || surface->h != h) {
      dirtyWindow_ = true;  // resized meanwhile: all of it, at the next frame
      return;
    }
    SDL_ConvertPixels(w, band.end - band.first, SDL_PIXELFORMAT_RGB888, rows, w * 4,
                      surface->format->format,
                      static_cast<std::uint8_t*>(surface->pixels) +
                          static_cast<std::ptrdiff_t>(band.first) * surface->pitch,
                      surface->pitch);
    const SDL_Rect changed{0, band.first, w, band.end - band.first};
    SDL_UpdateWindowSurfaceRects(window_, &changed, 1);
    return;
  }
  // A GPU draws the whole frame anyway; only the changed rows are uploaded.
  int textureW = 0, textureH = 0;
  if (texture_ != nullptr) SDL_QueryTexture(texture_, nullptr, nullptr, &textureW, &textureH);
  if (texture_ != nullptr && (textureW != w || textureH != h)) {
    SDL_DestroyTexture(texture_);
    texture_ = nullptr;
  }
  if (texture_ == nullptr) {
    texture_ =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, w, h);
    if (texture_ == nullptr) return;
    band = {0, h};
    rows = scaler_.frame().data();
  }
  const SDL_Rect changed{0, band.first, w, band.end - band.first};
  SDL_UpdateTexture(texture_, &changed, rows, w * 4);
  SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
  SDL_RenderPresent(renderer_);
}

}  // namespace host::sdl
