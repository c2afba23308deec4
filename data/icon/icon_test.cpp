#include "data/icon/icon.hpp"

#include <gtest/gtest.h>

#include <map>

namespace icon {
namespace {

// Shares of the picture that each of the four screen colours takes, counting
// blended pixels by their nearest colour.
std::map<std::uint32_t, double> shares(const host::Picture& picture) {
  std::map<std::uint32_t, double> result;
  for (const std::uint32_t pixel : picture.pixels) {
    std::uint32_t nearest = 0;
    int best = 1 << 30;
    for (const std::uint32_t colour : host::kGraphicsPalette) {
      int distance = 0;
      for (int shift : {0, 8, 16}) {
        const int d = static_cast<int>((pixel >> shift) & 0xFF) - ((colour >> shift) & 0xFF);
        distance += d * d;
      }
      if (distance < best) best = distance, nearest = colour;
    }
    result[nearest] += 1.0 / static_cast<double>(picture.pixels.size());
  }
  return result;
}

TEST(Icon, EverySizeShowsTheRingInTheSameColours) {
  // 2 x 2 cells, 1050 screen pixels of the four colours, counted at the
  // size where each screen pixel is whole: the reference for every size.
  const auto reference = shares(drawIcon(256));
  EXPECT_GT(reference.at(host::kGraphicsPalette[1]), 0.02);  // the liquid shows
  EXPECT_GT(reference.at(host::kGraphicsPalette[0]), 0.02);  // and the dry channels
  for (const int size : kSizes) {
    SCOPED_TRACE(size);
    const host::Picture picture = drawIcon(size);
    ASSERT_EQ(picture.width, size);
    ASSERT_EQ(picture.height, size);
    ASSERT_EQ(picture.pixels.size(), static_cast<std::size_t>(size * size));
    const auto seen = shares(picture);
    for (const auto& [colour, share] : reference) {
      EXPECT_NEAR(seen.count(colour) ? seen.at(colour) : 0.0, share, size < 32 ? 0.12 : 0.05)
          << std::hex << colour;
    }
  }
}

TEST(Icon, TheMaskableIconHoldsTheWholeIconInsideTheSafeMiddle) {
  for (const int size : kWebSizes) {
    SCOPED_TRACE(size);
    const host::Picture mask = maskableIcon(size);
    const host::Picture icon = drawIcon(size * 4 / 5);
    ASSERT_EQ(mask.pixels.size(), static_cast<std::size_t>(size * size));
    const int at = (size - icon.width) / 2;
    // A launcher may keep only the circle of four fifths of the size: the
    // icon lies inside its square, and the margin is one plain colour.
    EXPECT_GE(at, size / 10);
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        const bool inside = x >= at && x < at + icon.width && y >= at && y < at + icon.height;
        const std::uint32_t want =
            inside ? icon.pixels[(y - at) * icon.width + (x - at)] : icon.pixels[0];
        ASSERT_EQ(mask.pixels[y * size + x], want) << x << "," << y;
      }
    }
  }
}

TEST(Icon, TheLiquidRunsFromTheStartPieceOnTheLeftOfTheTopRow) {
  // The liquid has gone through the top row's two pieces, and not yet round
  // to the bottom-left one.
  const host::Picture picture = drawIcon(256);
  auto liquidIn = [&picture](int x0, int y0) {
    int count = 0;
    for (int y = y0; y < y0 + 128; ++y) {
      for (int x = x0; x < x0 + 128; ++x)
        count += picture.pixels[y * 256 + x] == host::kGraphicsPalette[1];
    }
    return count;
  };
  EXPECT_GT(liquidIn(0, 0), 0);
  EXPECT_GT(liquidIn(128, 0), 0);
  EXPECT_EQ(liquidIn(0, 128), 0);
}

}  // namespace
}  // namespace icon
