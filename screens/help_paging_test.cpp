// The help viewer's paging arithmetic.
#include <gtest/gtest.h>

#include <vector>

#include "screens/help_viewer.hpp"

namespace screens {
namespace {

// One key press: the key, the first line shown before it, the file's line count, and the first
// line expected after it.
struct PagingCase {
  Scroll key;
  int from, lines, expected;
};

TEST(HelpPaging, FirstLineAfterEachKey) {
  // The height of the help window: rows 2 to 22, as showHelp lays it out.
  constexpr int h = 21;
  const std::vector<PagingCase> cases = {
      // Ten lines: nothing to scroll.
      {Scroll::lineDown, 1, 10, 1},
      {Scroll::pageDown, 1, 10, 1},
      {Scroll::lineUp, 1, 10, 1},
      {Scroll::pageUp, 1, 10, 1},
      // Exactly one window.
      {Scroll::lineDown, 1, 21, 1},
      {Scroll::pageDown, 1, 21, 1},
      // Thirty lines.
      {Scroll::lineDown, 9, 30, 10},
      {Scroll::lineDown, 10, 30, 10},
      {Scroll::pageDown, 1, 30, 22},
      {Scroll::pageDown, 22, 30, 10},
      {Scroll::pageUp, 22, 30, 1},
      {Scroll::lineUp, 22, 30, 21},
      // Eighty lines.
      {Scroll::pageDown, 22, 80, 43},
      {Scroll::pageDown, 43, 80, 64},
      {Scroll::pageDown, 64, 80, 60},
      {Scroll::pageUp, 64, 80, 43},
      {Scroll::pageUp, 15, 80, 1},
      {Scroll::pageUp, 22, 80, 1},
  };
  for (const PagingCase& c : cases) {
    // The trace names the failing case, because all cases run in one loop.
    SCOPED_TRACE(::testing::Message()
                 << "from " << c.from << " of " << c.lines << " key " << static_cast<int>(c.key));
    EXPECT_EQ(scrolledFirstLine(c.key, c.from, h, c.lines), c.expected);
  }
}

}  // namespace
}  // namespace screens
