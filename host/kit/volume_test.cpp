#include "host/kit/volume.hpp"

#include <gtest/gtest.h>

namespace host {
namespace {

// The page's test (host/web/test/browser_test.mjs) holds its slider to the
// same levels.
TEST(Volume, EachSettingHasOneLevelFallingWithItsSquare) {
  struct Case {
    int volume;
    float level;
  };
  const Case cases[] = {{0, 0},      {5, 0.0025f}, {50, 0.25f}, {kDefaultVolume, 0.36f},
                        {80, 0.64f}, {100, 1},     {-3, 0},     {250, 1}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(volumeLevel(c.volume, false), c.level) << c.volume;
  for (const int v : {0, 60, 100}) EXPECT_EQ(volumeLevel(v, true), 0) << v;
  EXPECT_EQ(kDefaultVolume, 60);
}

}  // namespace
}  // namespace host
