/*
 * Checks that Scaler's frame matches SDL's software renderer pixel for pixel for two picture
 * widths, four frame sizes, three scalings and two aspects. It also checks that an update after a
 * small change equals a fresh scaler's full redraw. Such an update must return a band outside of
 * which no row moved. drawnBySdl builds the reference frame, and randomPicture supplies the input.
 * firstDifferentRow compares frames by row.
 */
#include "host/sdl/scaler.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "host/sdl/layout.hpp"

namespace host::sdl {
namespace {

// A picture of random pixels of the CGA's colours: every filter's worst case.
Picture randomPicture(int width, int height, unsigned seed) {
  // A fixed seed makes every run draw the same picture, so a failure repeats.
  std::mt19937 random(seed);
  Picture p{width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height)};
  // Only the first 16 palette entries are used.
  for (auto& pixel : p.pixels) pixel = kTextPalette[random() % 16];
  return p;
}

// The picture as the window drew it with SDL's software renderer: cleared
// to black, then sharp (whole multiples into a texture, that stretched with
// linear filtering), integer (nearest) or smooth (linear) into the rectangle.
std::vector<std::uint32_t> drawnBySdl(const Picture& p, int width, int height,
                                      const SDL_Rect& target, Scaling scaling) {
  // RGB888 gives 0xRRGGBB in the low three bytes, the layout Scaler's frame uses; the top byte is
  // masked off when reading.
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  EXPECT_NE(renderer, nullptr) << SDL_GetError();
  // Cleared to black because Scaler fills the frame with 0 outside the picture's rectangle.
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  SDL_Texture* source = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888,
                                          SDL_TEXTUREACCESS_STREAMING, p.width, p.height);
  // Sharp's first step and integer scaling both take the nearest pixel; only smooth filters the
  // source directly.
  SDL_SetTextureScaleMode(source,
                          scaling == Scaling::smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  SDL_UpdateTexture(source, nullptr, p.pixels.data(), p.width * 4);
  SDL_Texture* enlarged = nullptr;
  if (scaling == Scaling::sharp) {
    // The same ceiling as Scaler::layOut: a 320-wide picture in a 1001-wide target gives (1001 +
    // 319) / 320 = 4.
    const int fx = (target.w + p.width - 1) / p.width, fy = (target.h + p.height - 1) / p.height;
    enlarged = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET,
                                 p.width * fx, p.height * fy);
    SDL_SetTextureScaleMode(enlarged, SDL_ScaleModeLinear);
    // The whole-multiple enlargement goes into its own texture, which is then stretched into the
    // rectangle with linear filtering.
    SDL_SetRenderTarget(renderer, enlarged);
    SDL_RenderCopy(renderer, source, nullptr, nullptr);
    SDL_SetRenderTarget(renderer, nullptr);
    SDL_RenderCopy(renderer, enlarged, nullptr, &target);
  } else {
    SDL_RenderCopy(renderer, source, nullptr, &target);
  }
  // Queued draws must reach the surface before its pixels are read.
  SDL_RenderFlush(renderer);
  std::vector<std::uint32_t> out(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    // Rows are stepped by the surface's pitch, which may be larger than width * 4.
    const auto* row =
        reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(surface->pixels) +
                                               static_cast<std::ptrdiff_t>(y) * surface->pitch);
    for (int x = 0; x < width; ++x)
      out[static_cast<std::size_t>(y) * width + x] = row[x] & 0xFFFFFF;
  }
  if (enlarged != nullptr) SDL_DestroyTexture(enlarged);
  SDL_DestroyTexture(source);
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(surface);
  return out;
}

// The first row where two frames differ, or -1.
int firstDifferentRow(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b,
                      int width) {
  // Returns the row of the first differing pixel over the common length.
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
    if (a[i] != b[i]) return static_cast<int>(i / static_cast<std::size_t>(width));
  }
  // Equal up to the shorter length but of different sizes counts as differing at row 0.
  return a.size() == b.size() ? -1 : 0;
}

struct Size {
  int w, h;
};

TEST(Scaler, FrameEqualsSdlsSoftwareRendererAndAChangedRowUpdateEqualsAFullRedraw) {
  const Size pictures[] = {{320, 200}, {640, 200}};
  // Odd sizes such as 1001x777 leave uneven margins and fractional filter steps.
  const Size frames[] = {{960, 720}, {1001, 777}, {1920, 1080}, {640, 400}};
  const Scaling scalings[] = {Scaling::sharp, Scaling::integer, Scaling::smooth};
  const Aspect aspects[] = {Aspect::monitor, Aspect::square};
  for (const Size& size : pictures) {
    const Picture before = randomPicture(size.w, size.h, 1);
    // Changes at the top, the bottom, a band in the middle and one pixel.
    std::vector<Picture> changes(4, before);
    for (int x = 0; x < size.w; ++x) {
      // Each changed copy differs from before in one place: stripes across row 0, a pattern across
      // the last row, a black band over rows 57 to 63, and one inverted pixel.
      changes[0].pixels[static_cast<std::size_t>(x)] = kTextPalette[(x / 7) % 16];
      changes[1].pixels[static_cast<std::size_t>((size.h - 1) * size.w + x)] = kTextPalette[x % 5];
      for (int y = 57; y < 64; ++y) changes[2].pixels[static_cast<std::size_t>(y * size.w + x)] = 0;
    }
    changes[3].pixels[static_cast<std::size_t>(100 * size.w + size.w / 2)] ^= 0xFFFFFF;
    for (const Size& frame : frames) {
      for (const Scaling scaling : scalings) {
        for (const Aspect aspect : aspects) {
          const std::string name = std::to_string(size.w) + " in " + std::to_string(frame.w) + "x" +
                                   std::to_string(frame.h) + ", scaling " +
                                   std::to_string(static_cast<int>(scaling)) + ", aspect " +
                                   std::to_string(static_cast<int>(aspect));
          const SDL_Rect target = pictureRect(frame.w, frame.h, size.w, size.h, scaling, aspect);
          Scaler scaler;
          scaler.setScaling(scaling);
          // A new scaler always redraws the whole frame, so the band covers rows 0 to frame.h.
          const Band all = scaler.update(before, frame.w, frame.h, target);
          EXPECT_EQ(all.first, 0) << name;
          EXPECT_EQ(all.end, frame.h) << name;
          ASSERT_EQ(
              firstDifferentRow(scaler.frame(),
                                drawnBySdl(before, frame.w, frame.h, target, scaling), frame.w),
              -1)
              << name;
          // The same picture again differs nowhere, so nothing is redrawn.
          EXPECT_TRUE(scaler.update(before, frame.w, frame.h, target).empty()) << name;
          for (const Picture& after : changes) {
            // A copy of the frame from before the update, to prove rows outside the band stayed
            // untouched.
            const std::vector<std::uint32_t> shown = scaler.frame();
            const Band band = scaler.update(after, frame.w, frame.h, target);
            Scaler fresh;
            fresh.setScaling(scaling);
            fresh.update(after, frame.w, frame.h, target);
            ASSERT_EQ(firstDifferentRow(scaler.frame(), fresh.frame(), frame.w), -1) << name;
            // Only the band was drawn anew, and it holds every row that changed.
            ASSERT_FALSE(band.empty()) << name;
            for (int y = 0; y < frame.h; ++y) {
              if (y >= band.first && y < band.end) continue;
              const auto row = static_cast<std::ptrdiff_t>(y) * frame.w;
              ASSERT_TRUE(std::equal(shown.begin() + row, shown.begin() + row + frame.w,
                                     scaler.frame().begin() + row))
                  << name << ": row " << y << " outside " << band.first << "-" << band.end;
            }
            // Each change is small, so its band must stay under half the frame.
            EXPECT_LT(band.end - band.first, frame.h / 2) << name;
            // Back to the picture before, row by row as well.
            scaler.update(before, frame.w, frame.h, target);
          }
          // After four changes and four restores by partial updates, the frame must still equal
          // SDL's drawing.
          ASSERT_EQ(
              firstDifferentRow(scaler.frame(),
                                drawnBySdl(before, frame.w, frame.h, target, scaling), frame.w),
              -1)
              << name;
        }
      }
    }
  }
}

}  // namespace
}  // namespace host::sdl
