/*
 * Tests image capture and put against a simulated screen: sizes from the buffer layout, capture
 * then store as an exact round trip, every put action pixel by pixel at every place in a byte,
 * captures running past the screen, and the refusals that stop the program. Each simulated test
 * starts as a fresh program.
 */
#include "services/images.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "services/display.hpp"
#include "tests/support/simulate.hpp"

namespace services {
namespace {

using host::sim::simulate;

// A screen with a pattern in every pixel.
void pattern() {
  // The colour (x*7 + y*3) % 4 differs between neighbours along a row and down a column, so a
  // pixel moved by one place shows up.
  setScreenMode(kGraphicsScreen);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) setPixel(x, y, (x * 7 + y * 3) % 4);
  }
}

TEST(Images, SizesFollowTheLayout) {
  // 25 pixels need ceil(25 / 4) = 7 bytes a row, so 4 + 7 x 21 = 151; five pixels take two bytes.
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
    // Swapped corners must give the same buffer, since the capture starts from the smaller x and
    // the smaller y.
    EXPECT_EQ(a, b);
    // The width is stored in bits: 2 x 25 = 50.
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
    // x = 13 is the second pixel of its byte, so the kept pixels on either side share bytes with
    // the put ones.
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
    // The image's pixels are colours 0, 1, 2 and 3 in order, so each action meets every image
    // colour once.
    for (int b = 0; b < 4; ++b) setPixel(b, 0, b);
    ImageBuffer image(4);
    captureImage(0, 0, 3, 0, image);
    // Each action over the screen colours 0-3 under image colours 0-3.
    const int expected[5][4] = {
        {0, 3, 2, 3}, {0, 0, 2, 3}, {3, 2, 1, 0}, {0, 1, 2, 3}, {0, 3, 0, 0}};
    // For Or, screen 2 under image 1 gives 2 | 1 = 3, the second entry of the first expected row.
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

TEST(Images, EveryPlaceInAByteAndEveryWidthGoPixelByPixel) {
  simulate([] {
    // Images of every width across a byte's edges, cut from every place in
    // a byte, put at every place in a byte with every action, over the
    // pattern: each pixel as the action makes it, every other pixel kept.
    const int expected[5][4][4] = {
        // [action][screen][image]
        {{0, 1, 2, 3}, {1, 1, 3, 3}, {2, 3, 2, 3}, {3, 3, 3, 3}},
        {{0, 0, 0, 0}, {0, 1, 0, 1}, {0, 0, 2, 2}, {0, 1, 2, 3}},
        {{3, 2, 1, 0}, {3, 2, 1, 0}, {3, 2, 1, 0}, {3, 2, 1, 0}},
        {{0, 1, 2, 3}, {0, 1, 2, 3}, {0, 1, 2, 3}, {0, 1, 2, 3}},
        {{0, 1, 2, 3}, {1, 0, 3, 2}, {2, 3, 0, 1}, {3, 2, 1, 0}},
    };
    pattern();
    const auto patterned = host::machine().video;
    // Runs of one word and of many bytes, either side of 32 pixels.
    for (const int width :
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 13, 24, 25, 27, 28, 29, 30, 31, 32, 33, 47}) {
      // Sources 40 to 43 and destinations 200 to 203 cover all four places in a byte.
      for (int from = 40; from < 44; ++from) {
        for (int to = 200; to < 204; ++to) {
          for (int action = 0; action < 5; ++action) {
            host::machine().video = patterned;
            ImageBuffer image(4 + 2 * width);
            captureImage(from, 3, from + width - 1, 5, image);
            // The pattern with the rectangle's pixels as the action makes them.
            auto want = patterned;
            for (int y = 101; y <= 103; ++y) {
              for (int x = to; x < to + width; ++x) {
                // The pattern's value at the source pixel: column from + (x - to), row 3 + (y -
                // 101).
                const int cut = (from + x - to) * 7 + (3 + y - 101) * 3;
                const int was = host::videoPixel(patterned.data(), x, y);
                host::setVideoPixel(want.data(), x, y, expected[action][was][cut % 4]);
              }
            }
            putImage(to, 101, image, action);
            const auto& got = host::machine().video;
            // On a mismatch the first differing pixel in row order is reported and the test stops,
            // so one fault gives one failure.
            if (got == want) continue;
            int at = 0;
            while (at < 320 * 200 && host::videoPixel(got.data(), at % 320, at / 320) ==
                                         host::videoPixel(want.data(), at % 320, at / 320)) {
              ++at;
            }
            FAIL() << "width " << width << " from " << from << " to " << to << " action " << action
                   << " at " << at % 320 << "," << at / 320;
          }
        }
      }
    }
  });
}

TEST(Images, CapturesAtAndPastTheEdgesTakeColourZeroOutside) {
  simulate([] {
    pattern();
    // The cases touch or cross every edge, and include rows of eight or more bytes that end at the
    // right edge or start at each place in a byte.
    const struct {
      int x1, y1, x2, y2;
    } cases[] = {{316, 0, 319, 1}, {313, 198, 319, 199}, {317, 7, 325, 7},   {-3, 9, 5, 10},
                 {2, -2, 6, 1},    {300, 195, 330, 210}, {291, 20, 319, 21}, {289, 22, 319, 22},
                 {5, 30, 35, 31},  {6, 32, 34, 32},      {7, 33, 71, 33}};
    for (const auto& c : cases) {
      const int w = c.x2 - c.x1 + 1, h = c.y2 - c.y1 + 1;
      // Exactly the bytes a capture needs, rounded up to whole words.
      ImageBuffer image(static_cast<std::size_t>(imageBytes(w, h) + 1) / 2);
      // What the padding must not keep.
      std::fill(image.begin(), image.end(), 0xFFFF);
      captureImage(c.x1, c.y1, c.x2, c.y2, image);
      const int rowBytes = (w + 3) / 4;
      for (int row = 0; row < h; ++row) {
        for (int k = 0; k < 4 * rowBytes; ++k) {
          const auto i = static_cast<std::size_t>(4 + row * rowBytes + k / 4);
          // Byte i is the low half of word i / 2 when i is even; within it the first pixel takes
          // bits 7-6 and the fourth bits 1-0.
          const int got = (image[i / 2] >> (8 * (i % 2) + 6 - 2 * (k % 4))) & 3;
          const int x = c.x1 + k, y = c.y1 + row;
          // Padding past the width and pixels off the screen must read 0 despite the 0xFFFF fill.
          const bool on = k < w && x >= 0 && x < 320 && y >= 0 && y < 200;
          EXPECT_EQ(got, on ? (x * 7 + y * 3) % 4 : 0)
              << c.x1 << "," << c.y1 << " at " << x << "," << y;
        }
      }
    }
  });
}

TEST(Images, PutsBeyondTheEdgesAndSmallBuffersAreRefused) {
  // Puts a 25 x 21 capture at (x, y) in a fresh program and returns its run-time error text, empty
  // when there is none.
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
  // 295 + 24 = 319 and 179 + 20 = 199: the last place where the image still fits.
  EXPECT_EQ(cell(295, 179, host::sim::BodyEnds::Returning), "");
  // One pixel further right or down, or one before the left or top edge, is refused.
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
