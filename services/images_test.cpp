#include "services/images.hpp"

#include <gtest/gtest.h>

#include "services/display.hpp"
#include "tests/support/simulate.hpp"

namespace services {
namespace {

using host::sim::simulate;

// A screen with a pattern in every pixel.
void pattern() {
  setScreenMode(kGraphicsScreen);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) setPixel(x, y, (x * 7 + y * 3) % 4);
  }
}

TEST(Images, SizesFollowTheLayout) {
  EXPECT_EQ(imageBytes(25, 21), 151);
  EXPECT_EQ(imageBytes(3, 3), 7);
  EXPECT_EQ(imageBytes(5, 141), 286);
}

TEST(Images, CaptureAndStoreRoundTripAndCornersInEitherOrder) {
  simulate([] {
    pattern();
    const auto before = host::machine().video;
    ImageBuffer a(276), b(276);
    captureImage(15, 5, 39, 25, a);
    captureImage(39, 25, 15, 5, b);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a[0], 50);
    EXPECT_EQ(a[1], 21);
    putImage(15, 5, a, kPutStore);
    EXPECT_EQ(host::machine().video, before);
  });
}

TEST(Images, SmallPutChangesExactlyItsPixels) {
  simulate([] {
    setScreenMode(kGraphicsScreen);
    drawLine(0, 0, 2, 2, 1, kFilledBox);
    ImageBuffer dot(11);
    captureImage(0, 0, 2, 2, dot);
    drawLine(0, 0, 319, 199, 2, kFilledBox);
    putImage(13, 40, dot, kPutStore);
    for (int y = 38; y < 45; ++y) {
      for (int x = 10; x < 18; ++x) {
        const bool inside = x >= 13 && x <= 15 && y >= 40 && y <= 42;
        EXPECT_EQ(readPixel(x, y), inside ? 1 : 2) << x << "," << y;
      }
    }
  });
}

TEST(Images, ActionsCombineBitByBit) {
  simulate([] {
    setScreenMode(kGraphicsScreen);
    for (int b = 0; b < 4; ++b) setPixel(b, 0, b);
    ImageBuffer image(4);
    captureImage(0, 0, 3, 0, image);
    // Each action over the screen colours 0-3 under image colours 0-3.
    const int expected[5][4] = {
        {0, 3, 2, 3}, {0, 0, 2, 3}, {3, 2, 1, 0}, {0, 1, 2, 3}, {0, 3, 0, 0}};
    const int screen[4] = {0, 2, 2, 3};
    for (int action = 0; action < 5; ++action) {
      for (int x = 0; x < 4; ++x) setPixel(10 + x, 10, screen[x]);
      putImage(10, 10, image, action);
      for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(readPixel(10 + x, 10), expected[action][x]) << action << " " << x;
      }
    }
  });
}

TEST(Images, PutsBeyondTheEdgesAndSmallBuffersAreRefused) {
  const auto cell = [](int x, int y, host::sim::BodyEnds expected) {
    return simulate(
               [x, y] {
                 pattern();
                 ImageBuffer image(276);
                 captureImage(0, 0, 24, 20, image);
                 const auto before = host::machine().video;
                 putImage(x, y, image, kPutStore);
                 EXPECT_NE(host::machine().video, before);
               },
               host::sim::kWholeDayScript, expected)
        .error;
  };
  EXPECT_EQ(cell(295, 179, host::sim::BodyEnds::Returning), "");
  const std::pair<int, int> outside[] = {{296, 179}, {295, 180}, {-1, 0}, {0, -1}};
  for (auto [x, y] : outside) {
    EXPECT_EQ(cell(x, y, host::sim::BodyEnds::Stopped),
              "Illegal function call in module PELKAR   at address putImage")
        << x << "," << y;
  }
  const auto small = host::sim::simulateUntilStopped([] {
    ImageBuffer tooSmall(75);  // 150 bytes: one short of 25 x 21
    captureImage(0, 0, 24, 20, tooSmall);
  });
  EXPECT_EQ(small.error, "Illegal function call in module PELKAR   at address captureImage");
}

}  // namespace
}  // namespace services
