// What a recording keeps of the pointer's moves: a move goes in only where a
// read of the game would otherwise find, in the replay, a place it tells
// apart from the player's, and before whatever the replay must see after it.
#include "play/pointer_sight.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/grid.hpp"
#include "host/pc/machine.hpp"

namespace play {
namespace {

using host::Input;
using host::PointerUse;

// Driver units of a pixel well inside cell (column, row).
int insideX(int column) {
  return 2 * (game::grid::cellLeft(column) + 8);
}
int insideY(int row) {
  return game::grid::cellTop(row) + 8;
}

TEST(PointerSight, KeepsTheMovesAReadTellsApartBeforeWhatComesAfterThem) {
  // One step of the story: a move (the driver then holds x y), a key, or a
  // use of the driver by the program, at a host instant.
  struct Step {
    enum { Move, Key, Use } what;
    host::Nanos at;
    int x = 0, y = 0;
    PointerUse use = PointerUse::Read;
  };
  const int a = insideX(3), b = insideX(4), top = insideY(2);
  const struct {
    const char* story;
    std::vector<Step> steps;
    std::string written;
  } cases[] = {
      {"moves within a cell, then a read",
       {{Step::Move, 5, a, top}, {Step::Move, 9, a + 2, top + 1}, {Step::Use, 20}},
       ""},
      {"moves into the next cell: the last goes in at the read",
       {{Step::Move, 5, b - 4, top}, {Step::Move, 9, b, top}, {Step::Use, 20}},
       "20 mouse\n"},
      {"a key after a move into the next cell: the move first, at the key",
       {{Step::Move, 5, b, top}, {Step::Key, 10}, {Step::Use, 10}},
       "10 mouse\n10 key\n"},
      {"a key after a move within the cell",
       {{Step::Move, 5, a + 2, top}, {Step::Key, 10}, {Step::Use, 10}},
       "10 key\n"},
      {"the program sets the position: the move before carries nothing",
       {{Step::Move, 5, b, top}, {Step::Use, 7, a, top, PointerUse::Set}, {Step::Use, 20}},
       ""},
      {"new limits: the move before goes in as it was, in the same cell too",
       {{Step::Move, 5, a + 2, top}, {Step::Use, 30, a + 2, top, PointerUse::Bounded}},
       "30 mouse\n"},
      {"on a cell's edge, the game tells it apart from either side",
       {{Step::Move, 5, 2 * game::grid::cellLeft(4), top}, {Step::Use, 20}},
       "20 mouse\n"},
      {"a move back to where the replay holds it",
       {{Step::Move, 5, b, top}, {Step::Move, 8, a, top}, {Step::Use, 20}},
       ""},
      {"the roundest instant after the last read",
       {{Step::Use, 1'234}, {Step::Move, 1'240, b, top}, {Step::Use, 1'787}},
       "1700 mouse\n"},
      {"never before what the recording holds",
       {{Step::Use, 1'234}, {Step::Key, 1'756}, {Step::Move, 1'760, b, top}, {Step::Use, 1'787}},
       "1756 key\n1780 mouse\n"},
      {"nor before the program's last use",
       {{Step::Move, 5, b, top},
        {Step::Use, 1'234, b, top, PointerUse::Set},
        {Step::Move, 1'240, a, top},
        {Step::Use, 1'251}},
       "1250 mouse\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.story);
    auto& mouse = host::machine().mouse;
    mouse.x = a;
    mouse.y = top;
    std::string written;
    PointerSight sight([&written](host::Nanos at, const Input& input) {
      written += std::to_string(at) +
                 (input.kind == Input::Kind::Pointer ? " mouse\n" : std::string(" key\n"));
    });
    sight.used(0, PointerUse::Set);  // the driver's reset: both hold (a, top)
    for (const auto& step : c.steps) {
      switch (step.what) {
        case Step::Move:
          sight.input(step.at, Input::pointer(step.x, step.y));
          mouse.x = step.x;
          mouse.y = step.y;
          break;
        case Step::Key:
          sight.input(step.at, Input::typed({'p', 25}));
          break;
        case Step::Use:
          if (step.use != PointerUse::Read) {
            mouse.x = step.x;
            mouse.y = step.y;
          }
          sight.used(step.at, step.use);
          break;
      }
    }
    EXPECT_EQ(written, c.written);
  }
}

TEST(PointerSight, TheRoundestInstantIsTheLatestWithTheMostZeros) {
  const struct {
    host::Nanos from, to, roundest;
  } cases[] = {
      {1, 20, 20},
      {1'234'567'001, 1'234'567'891, 1'234'567'800},
      {54'925'402, 109'850'804, 100'000'000},
      {1, 3'456'000'000, 3'000'000'000},
      {7, 7, 7},
      {9, 8, 8},  // nothing between: the latest
  };
  for (const auto& c : cases) {
    EXPECT_EQ(roundestInstant(c.from, c.to), c.roundest) << c.from << " to " << c.to;
  }
}

}  // namespace
}  // namespace play
