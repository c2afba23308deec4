// What a recording keeps of the pointer's moves: a move goes in only where a
// read of the game would otherwise find, in the replay, a place it tells
// apart from the player's, and before whatever the replay must see after it;
// a button goes in at the roundest instant since the game last read the
// press counts.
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
  // One step of the story: a move (the driver then holds x y), a key, a
  // use of the driver by the program, or the beginning of a wait of the
  // program, at a host instant.
  struct Step {
    enum { Move, Key, Press, Use, Wait } what;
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
       "20 mouse 204 36\n"},
      {"a key after a move into the next cell: the move first, at the key",
       {{Step::Move, 5, b, top}, {Step::Key, 10}, {Step::Use, 10}},
       "10 mouse 204 36\n10 key\n"},
      {"a key after a move within the cell",
       {{Step::Move, 5, a + 2, top}, {Step::Key, 10}, {Step::Use, 10}},
       "10 key\n"},
      {"the program sets the position: the move before carries nothing",
       {{Step::Move, 5, b, top}, {Step::Use, 7, a, top, PointerUse::Set}, {Step::Use, 20}},
       ""},
      {"new limits: the move before goes in as it was, in the same cell too",
       {{Step::Move, 5, a + 2, top}, {Step::Use, 30, a + 2, top, PointerUse::Bounded}},
       "30 mouse 148 34\n"},
      {"on a cell's edge, the game tells it apart from either side",
       {{Step::Move, 5, 2 * game::grid::cellLeft(4), top}, {Step::Use, 20}},
       "20 mouse 180 36\n"},
      {"a move back to where the replay holds it",
       {{Step::Move, 5, b, top}, {Step::Move, 8, a, top}, {Step::Use, 20}},
       ""},
      {"new limits after a move written as its place's middle: the very position",
       {{Step::Move, 5, b + 2, top},
        {Step::Use, 20},
        {Step::Use, 40, b + 2, top, PointerUse::Bounded}},
       "20 mouse 204 36\n40 mouse 198 34\n"},
      {"the roundest instant after the last read",
       {{Step::Use, 1'234}, {Step::Move, 1'240, b, top}, {Step::Use, 1'787}},
       "1700 mouse 204 36\n"},
      {"never before what the recording holds",
       {{Step::Use, 1'234}, {Step::Key, 1'756}, {Step::Move, 1'760, b, top}, {Step::Use, 1'787}},
       "1756 key\n1780 mouse 204 36\n"},
      {"nor before the program's last use",
       {{Step::Move, 5, b, top},
        {Step::Use, 1'234, b, top, PointerUse::Set},
        {Step::Move, 1'240, a, top},
        {Step::Use, 1'251}},
       "1250 mouse 154 36\n"},
      {"a press at the roundest instant since the press counts were read",
       {{Step::Use, 1'234, 0, 0, PointerUse::Presses}, {Step::Press, 1'787}},
       "1700 press\n"},
      {"a read of the position is no read of the press counts",
       {{Step::Use, 1'234, 0, 0, PointerUse::Presses}, {Step::Use, 1'751}, {Step::Press, 1'787}},
       "1700 press\n"},
      {"never before the press counts' last read",
       {{Step::Use, 1'751, 0, 0, PointerUse::Presses}, {Step::Press, 1'787}},
       "1780 press\n"},
      {"before any read of the press counts, at its very instant",
       {{Step::Press, 1'787}},
       "1787 press\n"},
      {"a move written before a press goes before it",
       {{Step::Use, 1'234, 0, 0, PointerUse::Presses},
        {Step::Use, 1'751},
        {Step::Move, 1'760, b, top},
        {Step::Press, 1'787}},
       "1780 mouse 204 36\n1780 press\n"},
      // A key the game waited for lets it go on at the key's instant; a
      // replay hands over a move written after the key only once the
      // program waits again.
      {"new limits at the instant of the key that ended the wait: the move before the key",
       {{Step::Move, 5, a + 2, top},
        {Step::Key, 1'751},
        {Step::Use, 1'751, a + 2, top, PointerUse::Bounded}},
       "1000 mouse 148 34\n1751 key\n"},
      {"a wait began after the key: the move after it",
       {{Step::Move, 5, a + 2, top},
        {Step::Key, 1'751},
        {Step::Wait, 1'751},
        {Step::Use, 1'751, a + 2, top, PointerUse::Bounded}},
       "1751 key\n1751 mouse 148 34\n"},
      {"the move the key itself took stays before the one the limits need",
       {{Step::Move, 5, b, top},
        {Step::Key, 1'751},
        {Step::Use, 1'751, b, top, PointerUse::Bounded}},
       "1000 mouse 204 36\n1000 mouse 196 34\n1751 key\n"},
      {"a press written before the last use stays before the move",
       {{Step::Use, 1'234, 0, 0, PointerUse::Presses},
        {Step::Use, 1'751},
        {Step::Press, 1'787},
        {Step::Move, 1'790, a + 2, top},
        {Step::Key, 1'800},
        {Step::Use, 1'800, a + 2, top, PointerUse::Bounded}},
       "1700 press\n1800 mouse 148 34\n1800 key\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.story);
    auto& mouse = host::machine().mouse;
    mouse.x = a;
    mouse.y = top;
    std::string written;
    PointerSight sight([&written](host::Nanos at, const Input& input) {
      written += std::to_string(at) +
                 (input.kind == Input::Kind::Pointer
                      ? " mouse " + std::to_string(input.x) + " " + std::to_string(input.y) + "\n"
                  : input.kind == Input::Kind::Button ? std::string(" press\n")
                                                      : std::string(" key\n"));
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
        case Step::Press:
          sight.input(step.at, Input::buttonChange(0, true));
          break;
        case Step::Use:
          if (step.use == PointerUse::Set || step.use == PointerUse::Bounded) {
            mouse.x = step.x;
            mouse.y = step.y;
          }
          sight.used(step.at, step.use);
          break;
        case Step::Wait:
          sight.waits();
          break;
      }
    }
    sight.settle();  // the recording's end
    EXPECT_EQ(written, c.written);
  }
}

TEST(PointerSight, APlaceIsWrittenAsItsMiddleWithinTheLimits) {
  host::MouseDriver whole;
  host::MouseDriver narrow;
  narrow.maxX = 50;
  const struct {
    int x, y;
    const host::MouseDriver& limits;
    host::Point middle;
  } cases[] = {
      {146, 34, whole, {154, 36}},    // cell (3, 2)
      {180, 34, whole, {180, 36}},    // on column 4's left edge
      {20, 100, whole, {14, 99}},     // left of the grid
      {639, 199, whole, {634, 186}},  // right of it and below
      {40, 100, whole, {54, 99}},
      {40, 100, narrow, {40, 100}},  // the middle is beyond the limits
  };
  for (const auto& c : cases) {
    const host::Point middle = placeMiddle(c.x, c.y, c.limits);
    EXPECT_EQ(middle, c.middle) << c.x << " " << c.y;
    EXPECT_EQ(seenPlace(middle.x, middle.y), seenPlace(c.x, c.y)) << c.x << " " << c.y;
  }
}

}  // namespace
}  // namespace play
