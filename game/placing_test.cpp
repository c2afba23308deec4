// Placing at the end of the queue's room, run in the simulation.
#include "game/placing.hpp"

#include <gtest/gtest.h>

#include "devices/mouse.hpp"
#include "game/state.hpp"
#include "services/display.hpp"
#include "tests/support/simulate.hpp"

namespace game {
namespace {

TEST(Placing, MousePixelRoundsHalvesToEven) {
  const int cases[][2] = {{627, 314}, {33, 16}, {80, 40}, {81, 40}, {83, 42}, {0, 0}};
  for (const auto& [mouse, pixel] : cases) EXPECT_EQ(mousePixelX(mouse), pixel) << mouse;
}

TEST(Placing, NoPlacementReadsBeyondTheQueuesRoom) {
  for (const int placed : {195, 196, 200}) {
    host::sim::simulate([&] {
      services::setScreenMode(services::kGraphicsScreen);
      fillGridTables();
      services::drawLine(15, 5, 314, 172, 3, services::kFilledBox);  // every cell empty
      pieceQueue.fill(0);
      queuePos = static_cast<Int>(placed);
      startCol = 2;
      startRow = 2;
      soundOff = 1;
      devices::MOUSEPUT(2 * (cellLeft[6] + 12), cellTop[5] + 10);
      placePiece();
      // Up to 196 pieces a level can be placed; the queue display then reads
      // entries up to 200, the last of the queue's room. Later clicks are refused.
      EXPECT_EQ(queuePos, placed < 196 ? placed + 1 : placed) << placed;
    });
  }
}

}  // namespace
}  // namespace game
