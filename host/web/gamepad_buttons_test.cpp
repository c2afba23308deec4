/*
 * Checks which controller button gamepadButton gives for each number of the browser's standard
 * mapping, and that 17 and -1, just past each end of its 17-entry table, give none.
 */
#include "host/web/gamepad_buttons.hpp"

#include <gtest/gtest.h>

namespace host::web {
namespace {

TEST(GamepadButtons, TheStandardMappingsNumbersNameTheControllersButtons) {
  using B = ControllerButton;
  struct Case {
    int index;
    std::optional<B> button;
  };
  // Entries 6, 7 and 16 have no controller button, so the game never sees them.
  const Case cases[] = {
      {0, B::a},
      {1, B::b},
      {2, B::x},
      {3, B::y},
      {4, B::leftShoulder},
      {5, B::rightShoulder},
      {6, std::nullopt},
      {7, std::nullopt},  // the triggers
      {8, B::back},
      {9, B::start},
      {10, B::leftStick},
      {11, B::rightStick},
      {12, B::dpadUp},
      {13, B::dpadDown},
      {14, B::dpadLeft},
      {15, B::dpadRight},
      {16, std::nullopt},  // the guide button
      {17, std::nullopt},
      {-1, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(gamepadButton(c.index), c.button) << c.index;
}

}  // namespace
}  // namespace host::web
