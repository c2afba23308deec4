// The cursor that every replay walks a script with: input reaches the
// machine in time order, a replay on a real front end stops at the recorded
// closing, and the script's end comes after its last action.
#include "host/sim/script_cursor.hpp"

#include <gtest/gtest.h>

namespace host::sim {
namespace {

TEST(ScriptCursor, DeliversInputUpToTheClosingThenComesToTheEnd) {
  const Script s = parseScript(
      "at 10 key a\nat 20 shot x.png\nat 30 click right\nat 40 quit\nat 50 key b\nend 60\n", ".");
  for (const bool mouse : {true, false}) {
    SCOPED_TRACE(mouse ? "with a mouse driver" : "without a mouse driver");
    resetMachine();
    auto& m = machine();
    m.mouse.installed = mouse;
    ScriptCursor cursor(s);
    EXPECT_EQ(cursor.nextAt(0), 10 * kMillisecond);
    ASSERT_TRUE(cursor.performNextInput());
    ASSERT_EQ(m.keyboard.keys.size(), 1u);
    EXPECT_EQ(m.keyboard.keys.back().character, 'a');
    EXPECT_EQ(cursor.nextAt(0), 20 * kMillisecond);
    EXPECT_TRUE(cursor.performNextInput());  // the shot: nothing here
    EXPECT_TRUE(cursor.performNextInput());  // the click: a press and a release
    EXPECT_EQ(m.mouse.presses[1], mouse ? 1 : 0);
    EXPECT_FALSE(m.mouse.down[1]);
    // The closing: no input, and the cursor stays there.
    EXPECT_EQ(cursor.nextInput(), nullptr);
    EXPECT_FALSE(cursor.performNextInput());
    ASSERT_NE(cursor.next(), nullptr);
    EXPECT_EQ(cursor.next()->kind, ActionKind::Quit);
    EXPECT_EQ(cursor.nextAt(0), 40 * kMillisecond);
    cursor.advance();
    EXPECT_TRUE(cursor.performNextInput());
    EXPECT_EQ(m.keyboard.keys.back().character, 'b');
    // Then the end.
    EXPECT_EQ(cursor.next(), nullptr);
    EXPECT_FALSE(cursor.performNextInput());
    EXPECT_EQ(cursor.nextAt(55 * kMillisecond), 60 * kMillisecond);
    cursor.rewind();
    EXPECT_EQ(cursor.nextAt(0), 10 * kMillisecond);
  }
}

TEST(ScriptCursor, AScriptWithoutAnEndStopsRightAfterItsLastAction) {
  resetMachine();
  const Script s = parseScript("at 10 key a\n", ".");
  ScriptCursor cursor(s);
  EXPECT_FALSE(cursor.hasEnd());
  ASSERT_TRUE(cursor.performNextInput());
  EXPECT_EQ(cursor.nextAt(77 * kMillisecond), 77 * kMillisecond);
}

}  // namespace
}  // namespace host::sim
