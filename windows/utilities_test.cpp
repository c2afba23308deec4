/*
 * Tests the four utility routines. ELAPSED is run on clock texts, including midnight wraps and
 * short input. NUMBERS is checked for a complete shuffle and for how it depends on the generator
 * seed. STRIP and UPCASE get edge-case texts. Both NUMBERS tests run inside simulate with the same
 * script text.
 */
#include "windows/utilities.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "services/random.hpp"
#include "tests/support/simulate.hpp"

namespace windows {
namespace {

using host::sim::simulate;

std::string elapsed(const std::string& start, const std::string& end) {
  // Pre-filled so that a result only partly overwritten would be caught.
  std::string result = "previous";
  ELAPSED(start, end, result);
  return result;
}

// In the third case, 10:00:05 to 09:59:59 gives s = 54, m = 59 and h = -1, and h becomes 23.
TEST(Elapsed, CountsTheTimeBetweenTwoReadings) {
  const struct {
    const char *start, *end, *result;
  } cases[] = {
      {"23:59:50", "00:00:10", "00:00:20"},  // over midnight
      {"12:00:00", "12:00:00", "00:00:00"},
      {"10:00:05", "09:59:59", "23:59:54"},  // an end before the start is the next day
      {"12:00:00", "12:01:00", "00:01:00"},
      {"08:59:59", "10:00:00", "01:00:01"},
      {"12.30.15", "12-31-20", "00:01:05"},  // the separators are not looked at
      {"12:00:00xyz", "13:00:00", "01:00:00"},
  };
  for (const auto& c : cases) EXPECT_EQ(elapsed(c.start, c.end), c.result) << c.start;
}

// Both a start one character short and an empty end give the error text, padded to eight
// characters.
TEST(Elapsed, ShortTextsGiveError) {
  EXPECT_EQ(elapsed("12:00:0", "12:00:00"), "ERROR   ");
  EXPECT_EQ(elapsed("12:00:00", ""), "ERROR   ");
}

TEST(Numbers, GivesEachNumberOnce) {
  simulate(
      [] {
        for (const std::int16_t n : {1, 2, 7, 154}) {
          std::vector<std::int16_t> numbers(3, 99);  // former contents are lost
          NUMBERS(n, numbers);
          // The size check is an ASSERT so the indexing below never runs past a short vector.
          ASSERT_EQ(numbers.size(), static_cast<std::size_t>(n) + 1);
          EXPECT_EQ(numbers[0], 0);
          // Sorting positions 1 to n must give exactly 1 to n, which shows each number appears
          // once.
          std::vector<std::int16_t> sorted(numbers.begin() + 1, numbers.end());
          std::sort(sorted.begin(), sorted.end());
          for (int i = 0; i < n; ++i) EXPECT_EQ(sorted[i], i + 1);
        }
      },
      "start 10:11:12.13\nend 1000");
}

TEST(Numbers, ShufflesFromTheClockAndTheSeedsLowestByte) {
  simulate(
      [] {
        std::vector<std::int16_t> first, again, next;
        // The seed is set directly before each call. Equal results from seeds that differ only
        // above the lowest byte show that the shuffle depends only on that byte and the clock.
        services::randomState.seed = 0x000042;
        NUMBERS(7, first);
        services::randomState.seed = 0xABCD42;  // the same lowest byte
        NUMBERS(7, again);
        EXPECT_EQ(first, again);
        // This call starts from whatever seed the previous shuffle left.
        NUMBERS(7, next);  // same clock reading, lowest byte moved on
        EXPECT_NE(first, next);
        // Also checks that this seed does not leave the numbers in their original order.
        EXPECT_NE(first, (std::vector<std::int16_t>{0, 1, 2, 3, 4, 5, 6, 7}));
      },
      "start 10:11:12.13\nend 1000");
}

// Codes 0 to 32 are removed at either end, including a NUL, while blanks inside stay, as "A B"
// shows.
TEST(Strip, RemovesBlanksAndControlsAtBothEnds) {
  const struct {
    std::string text, stripped;
  } cases[] = {
      {" 150", "150"},
      {"   ", ""},
      {"", ""},
      {"A B", "A B"},
      {"\tX\t", "X"},
      {std::string("\0Y\0", 3), "Y"},
      {" \x1F\r\nlevel 3 \x20", "level 3"},
      {"\xE9t\xE9 ", "\xE9t\xE9"},  // codes above 127 are text
  };
  for (const auto& c : cases) {
    std::string text = c.text;
    STRIP(text);
    EXPECT_EQ(text, c.stripped) << '"' << c.text << '"';
  }
}

TEST(Upcase, ChangesOnlyTheLettersAToZ) {
  std::string text = "yes, 5x";
  UPCASE(text);
  EXPECT_EQ(text, "YES, 5X");
  // Codes just outside a-z, such as '`' and '{', must also stay as they are.
  text = "az[\\]^_`{\x82\xA4";  // accented letters stay as they are
  UPCASE(text);
  EXPECT_EQ(text, "AZ[\\]^_`{\x82\xA4");
}

}  // namespace
}  // namespace windows
