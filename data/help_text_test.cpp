// The delivered help text PELKAR.HLP fits the help viewer: at most 90 lines of
// at most 76 characters, each ended by carriage return and line feed, plain
// code page 437 text; and it states the game's numbers as the game keeps them.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::string helpFile() {
  std::ifstream in(PELKARONDE_SOURCE_DIR "/data/PELKAR.HLP", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t from = 0;
  for (std::size_t end; (end = text.find("\r\n", from)) != std::string::npos; from = end + 2) {
    out.push_back(text.substr(from, end - from));
  }
  return out;
}

TEST(HelpText, FitsTheViewer) {
  const std::string text = helpFile();
  ASSERT_FALSE(text.empty());
  ASSERT_EQ(text.substr(text.size() - 2), "\r\n") << "the last line is not ended";
  const auto all = lines(text);
  EXPECT_LE(all.size(), 90u);
  EXPECT_GT(all.size(), 21u);
  ASSERT_FALSE(all.back().empty()) << "empty lines at the end are never shown";
  for (std::size_t i = 0; i < all.size(); ++i) {
    EXPECT_LE(all[i].size(), 76u) << "line " << i + 1;
    for (unsigned char c : all[i]) {
      EXPECT_TRUE(c >= 32 && c != 127) << "line " << i + 1 << " holds character " << int(c);
    }
  }
}

TEST(HelpText, StatesTheGamesNumbersAndKeys) {
  const std::string text = helpFile();
  for (const char* fact :
       {"   3\r\n", "  100\r\n", "  -75\r\n", "4 crosses or more  1000", "8 or more  3000",
        "12 or more  5000", "10 x L + 200", "150 x L", "level 99", "   O  the options menu",
        "   P  pause", "   S  sound", "   B  the boss", "H  the top five", "I  these instructions",
        "Q  quit", "   G  ", "PgUp and PgDn"}) {
    EXPECT_NE(text.find(fact), std::string::npos) << fact;
  }
}

}  // namespace
