// Game controllers in the window on SDL's off-screen driver: a virtual
// controller of SDL's, and a wall clock of the test's own that moves only in
// the window's waits.
#include "host/sdl/controllers.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "host/sdl/settings.hpp"
#include "host/sdl/window.hpp"
#include "tests/support/virtual_controller.hpp"
#include "tests/support/virtual_wall.hpp"

namespace host::sdl {
namespace {

// 7 x 6 cells of 40 x 30 pixels from pixel (20, 10): the middles of the
// cells lie at driver x 78 + 80 * column and y 24 + 30 * row.
constexpr PointerGrid kGrid{20, 10, 40, 30, 7, 6};

class ControllerTest : public ::testing::Test {
 protected:
  void SetUp() override { setenv("SDL_VIDEODRIVER", "offscreen", 1); }
  void TearDown() override {
    attachFrontEnd(nullptr);
    window_.reset();
  }
  Window& open(const Settings& settings = {}) {
    window_ = std::make_unique<Window>(settings, &wall_);
    window_->setPointerGrid(kGrid);
    attachFrontEnd(window_.get());
    return *window_;
  }
  // A moment of the program's: the window looks at its events.
  // (Longer than host time may run ahead of the wall clock: the window sleeps,
  // and the wall clock moves.)
  void waitABit() { sleepUntil(now() + 20 * kMillisecond); }
  void press(play::VirtualController& pad, SDL_GameControllerButton button) {
    pad.set(button, true);
    waitABit();
    pad.set(button, false);
    waitABit();
  }
  static Point pointer() { return {machine().mouse.x, machine().mouse.y}; }

  play::VirtualWall wall_;
  std::unique_ptr<Window> window_;
};

TEST_F(ControllerTest, DPadPressesMoveThePointerFromCellToCell) {
  play::VirtualController pad;
  open();
  // From the driver's start, 320,100: the cell of column 3, row 3.
  struct Step {
    SDL_GameControllerButton button;
    Point to;
  };
  const Step steps[] = {
      {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, {398, 114}}, {SDL_CONTROLLER_BUTTON_DPAD_DOWN, {398, 144}},
      {SDL_CONTROLLER_BUTTON_DPAD_DOWN, {398, 174}},  {SDL_CONTROLLER_BUTTON_DPAD_DOWN, {398, 174}},
      {SDL_CONTROLLER_BUTTON_DPAD_LEFT, {318, 174}},  {SDL_CONTROLLER_BUTTON_DPAD_UP, {318, 144}},
  };
  for (const Step& step : steps) {
    press(pad, step.button);
    EXPECT_EQ(pointer(), step.to) << SDL_GameControllerGetStringForButton(step.button);
  }
  // Held down, it moves once.
  pad.set(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
  sleepUntil(now() + 2 * kSecond);
  EXPECT_EQ(pointer(), (Point{238, 144}));
  EXPECT_TRUE(machine().keyboard.keys.empty());
}

TEST_F(ControllerTest, ButtonsTypeTheirKeysAndAIsTheLeftButton) {
  play::VirtualController pad;
  // One button set otherwise, one line that cannot be understood: B keeps its N.
  std::vector<std::string> warnings;
  const Settings settings =
      parseSettings("controller-x = q\ncontroller-b = nope\n", "p.conf", warnings);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("controller-b = \"nope\""), std::string::npos) << warnings[0];
  EXPECT_NE(warnings[0].find("using n"), std::string::npos) << warnings[0];
  open(settings);

  struct Case {
    SDL_GameControllerButton button;
    char character;
  };
  const Case cases[] = {
      {SDL_CONTROLLER_BUTTON_B, 'n'},
      {SDL_CONTROLLER_BUTTON_Y, 'y'},
      {SDL_CONTROLLER_BUTTON_X, 'q'},
      {SDL_CONTROLLER_BUTTON_START, '\r'},
      {SDL_CONTROLLER_BUTTON_BACK, 27},
      {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 's'},
      {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 'h'},
  };
  for (const Case& c : cases) {
    machine().keyboard.keys.clear();
    press(pad, c.button);
    ASSERT_EQ(machine().keyboard.keys.size(), 1u) << SDL_GameControllerGetStringForButton(c.button);
    EXPECT_EQ(machine().keyboard.keys[0].character, c.character)
        << SDL_GameControllerGetStringForButton(c.button);
  }
  // The sticks' clicks and the guide button do nothing.
  machine().keyboard.keys.clear();
  for (const auto button : {SDL_CONTROLLER_BUTTON_LEFTSTICK, SDL_CONTROLLER_BUTTON_RIGHTSTICK,
                            SDL_CONTROLLER_BUTTON_GUIDE}) {
    press(pad, button);
  }
  EXPECT_TRUE(machine().keyboard.keys.empty());

  const Point before = pointer();
  pad.set(SDL_CONTROLLER_BUTTON_A, true);
  waitABit();
  EXPECT_TRUE(machine().mouse.down[0]);
  EXPECT_EQ(machine().mouse.presses[0], 1);
  pad.set(SDL_CONTROLLER_BUTTON_A, false);
  waitABit();
  EXPECT_FALSE(machine().mouse.down[0]);
  EXPECT_EQ(pointer(), before);
  EXPECT_TRUE(machine().keyboard.keys.empty());
}

// How far the stick, pushed by `push` (of 32767) to the right, moves the
// pointer in `time` of the wall clock.
int stickDistance(play::VirtualController& pad, Sint16 push, Nanos time) {
  movePointer(0, 100);
  pad.stick(push, 0);
  sleepUntil(now() + time);
  pad.stick(0, 0);
  sleepUntil(now() + 10 * kMillisecond);
  const int distance = machine().mouse.x;
  // Let go, it stays.
  sleepUntil(now() + 500 * kMillisecond);
  EXPECT_EQ(machine().mouse.x, distance);
  EXPECT_EQ(machine().mouse.y, 100);
  return distance;
}

TEST_F(ControllerTest, TheStickMovesSlowlyNearItsMiddleAndQuicklyAtItsEdge) {
  play::VirtualController pad;
  open();
  const Nanos time = 250 * kMillisecond;
  EXPECT_EQ(stickDistance(pad, 6000, time), 0) << "within the dead zone";
  const int slight = stickDistance(pad, 8500, time);
  const int half = stickDistance(pad, 19700, time);
  const int full = stickDistance(pad, 32767, time);
  // Past the dead zone: 0.04 of the picture's width a second, then faster
  // with the square of the push, to 1.6 widths a second at the edge.
  EXPECT_GE(slight, 5);
  EXPECT_LE(slight, 12);
  EXPECT_GE(half, 60);
  EXPECT_LE(half, 90);
  EXPECT_GE(full, 230);
  EXPECT_LE(full, 280);
  // Up and to the left, at the edge: to the driver's corner.
  pad.stick(-32767, -32767);
  sleepUntil(now() + 2 * kSecond);
  EXPECT_EQ(pointer(), (Point{0, 0}));
}

TEST_F(ControllerTest, TwoPadsMoveThePointerEachAtItsOwnSpeed) {
  play::VirtualController first, second;
  open();
  const Nanos time = 250 * kMillisecond;
  const int one = stickDistance(first, 32767, time);
  // Both at their edge: each pad's speed added to the other's, twice as far
  // as one (but for where the first move falls between the window's looks).
  movePointer(0, 100);
  first.stick(32767, 0);
  second.stick(32767, 0);
  sleepUntil(now() + time);
  first.stick(0, 0);
  second.stick(0, 0);
  sleepUntil(now() + 10 * kMillisecond);
  EXPECT_GT(machine().mouse.x, one * 7 / 4);
  EXPECT_LT(machine().mouse.x, one * 9 / 4);
  // Each within its dead zone: still, though the two together reach past it.
  movePointer(0, 100);
  first.stick(5000, 0);
  second.stick(5000, 0);
  sleepUntil(now() + 500 * kMillisecond);
  EXPECT_EQ(pointer(), (Point{0, 100}));
}

TEST_F(ControllerTest, ControllersComeAndGoWhileTheGamePlays) {
  open();
  auto first = std::make_unique<play::VirtualController>();
  play::VirtualController second;
  waitABit();
  press(second, SDL_CONTROLLER_BUTTON_B);
  press(*first, SDL_CONTROLLER_BUTTON_Y);
  ASSERT_EQ(machine().keyboard.keys.size(), 2u);
  EXPECT_EQ(machine().keyboard.keys[0].character, 'n');
  EXPECT_EQ(machine().keyboard.keys[1].character, 'y');
  // Both hold the left button; it is up when both have let go, or gone.
  first->set(SDL_CONTROLLER_BUTTON_A, true);
  second.set(SDL_CONTROLLER_BUTTON_A, true);
  waitABit();
  EXPECT_TRUE(machine().mouse.down[0]);
  second.set(SDL_CONTROLLER_BUTTON_A, false);
  waitABit();
  EXPECT_TRUE(machine().mouse.down[0]);
  first.reset();
  waitABit();
  EXPECT_FALSE(machine().mouse.down[0]);
  EXPECT_EQ(machine().mouse.presses[0], 1);
  press(second, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
  EXPECT_EQ(pointer(), (Point{398, 114}));
}

}  // namespace
}  // namespace host::sdl
