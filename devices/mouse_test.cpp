/*
 * Checks the mouse calls in simulated programs, reading and setting the driver state directly: the
 * reset values, calls that do nothing without a driver, limits that hold against scripted player
 * moves, and the pointer moves the program causes, counted by a front end of the test's own.
 */
#include "devices/mouse.hpp"

#include <gtest/gtest.h>

#include "host/pc/frontend.hpp"
#include "tests/support/simulate.hpp"

namespace devices {
namespace {

using host::sim::simulate;

TEST(Mouseon, ResetsTheDriverAndReportsItsButtons) {
  simulate([] {
    auto& mouse = host::machine().mouse;
    mouse.buttons = 2;
    mouse.x = 5;
    mouse.minX = 100;
    mouse.presses = {4, 0, 1};
    std::int16_t buttons = -1;
    MOUSEON(buttons);
    EXPECT_EQ(buttons, 2);
    // The middle of the screen in driver units, 320 across and 100 down; the minX of 100 set above
    // is dropped.
    EXPECT_EQ(mouse.x, 320);
    EXPECT_EQ(mouse.y, 100);
    EXPECT_EQ(mouse.minX, 0);
    EXPECT_EQ(mouse.maxX, 639);
    EXPECT_EQ(mouse.maxY, 199);
    EXPECT_EQ(mouse.presses, (std::array<int, 3>{0, 0, 0}));
  });
}

TEST(Mouse, WithoutADriverNothingHappens) {
  simulate([] {
    auto& mouse = host::machine().mouse;
    mouse.installed = false;
    std::int16_t buttons = -1, x = 7, y = 8;
    MOUSEON(buttons);
    EXPECT_EQ(buttons, 0);
    MOUSEXY(x, y);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 8);
    // Neither changes what MOUSEXY reports: still 7 and 8.
    MOUSELIM(32, 6, 627, 171);
    MOUSEPUT(40, 40);
    MOUSEXY(x, y);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 8);
  });
}

TEST(Mouselim, TheGridLimitsHoldWhereverThePlayerMoves) {
  struct Case {
    int toX, toY;  // where the player moves the mouse, in driver units
    int x, y;      // what MOUSEXY reports
  };
  // Moves outside 32-627 by 6-171 land on the nearest edge: (-50, 500) reads (32, 171), (628, 5)
  // reads (627, 6).
  const Case cases[] = {{0, 0, 32, 6},        {639, 199, 627, 171}, {-50, 500, 32, 171},
                        {300, 100, 300, 100}, {32, 6, 32, 6},       {627, 171, 627, 171},
                        {31, 172, 32, 171},   {628, 5, 627, 6}};
  for (const auto& c : cases) {
    std::int16_t x = -1, y = -1;
    const auto outcome = simulate(
        [&] {
          std::int16_t buttons = 0;
          MOUSEON(buttons);
          MOUSELIM(32, 6, 627, 171);
          host::sleepUntil(100 * host::kMillisecond);
          MOUSEXY(x, y);
        },
        "at 50 mouse " + std::to_string(c.toX) + " " + std::to_string(c.toY) + "\nend 1000");
    EXPECT_EQ(outcome.error, "");
    EXPECT_EQ(x, c.x) << c.toX << "," << c.toY;
    EXPECT_EQ(y, c.y) << c.toX << "," << c.toY;
  }
}

TEST(Mouselim, MovesThePointerInsideAndTakesRangesEitherWayRound) {
  simulate([] {
    std::int16_t buttons = 0, x = 0, y = 0;
    MOUSEON(buttons);
    MOUSEPUT(10, 190);
    // Limits given high before low; the pointer at (10, 190) is pulled to (32, 171).
    MOUSELIM(627, 171, 32, 6);
    MOUSEXY(x, y);
    EXPECT_EQ(x, 32);
    EXPECT_EQ(y, 171);
    const auto& mouse = host::machine().mouse;
    EXPECT_EQ(mouse.minX, 32);
    EXPECT_EQ(mouse.maxX, 627);
    EXPECT_EQ(mouse.minY, 6);
    EXPECT_EQ(mouse.maxY, 171);
  });
}

// Counts the moves of the player's pointer that the program asks for.
class PointerWatch final : public host::FrontEnd {
 public:
  // A fixed clock and sleeps that return at once, so the program runs straight through.
  host::Nanos now() override { return 0; }
  void sleepUntil(host::Nanos, const std::function<bool()>&) override {}
  void pointerMovedByProgram() override {
    moves.push_back({host::machine().mouse.x, host::machine().mouse.y});
  }
  std::vector<std::pair<int, int>> moves;
};

TEST(Mouseput, MovesWithinTheLimitsAndThePlayersPointerFollows) {
  PointerWatch watch;
  host::attachFrontEnd(&watch);
  host::runProgram([] {
    std::int16_t buttons = 0, x = 0, y = 0;
    MOUSEON(buttons);
    MOUSELIM(32, 6, 627, 171);
    MOUSEPUT(100, 50);
    MOUSEXY(x, y);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 50);
    MOUSEPUT(700, -3);
    MOUSEXY(x, y);
    EXPECT_EQ(x, 627);
    EXPECT_EQ(y, 6);
    MOUSELIM(32, 6, 627, 171);  // the pointer is inside already: it stays
  });
  host::attachFrontEnd(nullptr);
  // The reset, then both MOUSEPUTs, the second clamped from (700, -3); neither MOUSELIM moves the
  // pointer, which lies inside.
  const std::vector<std::pair<int, int>> expected = {{320, 100}, {100, 50}, {627, 6}};
  EXPECT_EQ(watch.moves, expected);
}

}  // namespace
}  // namespace devices
