#include "host/pc/shown_text.hpp"

#include <gtest/gtest.h>

namespace host {
namespace {

TEST(ShownText, ShowsPrintableTextAsItIsAndEscapesTheRest) {
  struct Case {
    std::string in, shown;
  };
  const Case cases[] = {
      {"at 0 key n", "at 0 key n"},
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"},
      // A terminal's title and clear-screen sequences, a bell, a tab, CR.
      {"\x1b]0;TITLE\x07\x1b[2J", "\\x1b]0;TITLE\\x07\\x1b[2J"},
      {"a\tb\r\n\x7f", "a\\x09b\\x0d\\x0a\\x7f"},
      {std::string("nul\0x", 5), "nul\\x00x"},
      // C1 controls, written as UTF-8 (the CSI of 8-bit terminals) or raw.
      {"\xc2\x9b"
       "2J \x9b",
       "\\xc2\\x9b2J \\x9b"},
      // Not UTF-8: a stray continuation, a cut sequence, overlong, surrogate, too high.
      {"\x80 \xe2\x82 \xc0\xaf \xed\xa0\x80 \xf4\x90\x80\x80",
       "\\x80 \\xe2\\x82 \\xc0\\xaf \\xed\\xa0\\x80 \\xf4\\x90\\x80\\x80"},
  };
  for (const auto& c : cases) EXPECT_EQ(shownText(c.in), c.shown) << c.shown;
}

}  // namespace
}  // namespace host
