/*
 * Implements the routines declared in utilities.hpp. ELAPSED subtracts two clock texts field by
 * field with borrows, NUMBERS builds a run of numbers and shuffles it after reseeding the
 * generator from the clock, and STRIP and UPCASE edit a text in place. Each routine opens a
 * services::ModuleScope under a module name before its work.
 */
#include "windows/utilities.hpp"

#include <algorithm>
#include <utility>

#include "services/errors.hpp"
#include "services/numbers.hpp"
#include "services/random.hpp"
#include "services/time_of_day.hpp"

namespace windows {
namespace {

// The length of "hh:mm:ss". Only these first eight characters are read, and the separators at
// positions 2 and 5 are skipped.
constexpr std::size_t kTimeLength = 8;

// The two-digit field at position i, digit by digit.
int twoDigits(const std::string& text, std::size_t i) {
  // Subtracting 48, the code of '0', gives each digit's value. A non-digit gives a value outside
  // 0-9 with no error.
  return 10 * (static_cast<unsigned char>(text[i]) - 48) +
         (static_cast<unsigned char>(text[i + 1]) - 48);
}

void putTwoDigits(std::string& text, std::size_t i, int value) {
  text[i] = static_cast<char>(value / 10 + 48);
  text[i + 1] = static_cast<char>(value % 10 + 48);
}

bool isBlank(char c) {
  // The unsigned cast keeps codes 128-255 above 32, so they count as text.
  return static_cast<unsigned char>(c) <= 32;
}

}  // namespace

void ELAPSED(const std::string& start, const std::string& end, std::string& result) {
  services::ModuleScope scope("ELAPSED");
  // Starts from eight blanks, so the short-input result is "ERROR" padded to eight characters.
  result.assign(kTimeLength, ' ');
  if (start.size() < kTimeLength || end.size() < kTimeLength) {
    result.replace(0, 5, "ERROR");
    return;
  }
  int s = twoDigits(end, 6) - twoDigits(start, 6);
  int m = twoDigits(end, 3) - twoDigits(start, 3);
  int h = twoDigits(end, 0) - twoDigits(start, 0);
  // Borrows run seconds, then minutes, then hours. From 23:59:50 to 00:00:10, s = -40 becomes 20
  // and m = -59 - 1 = -60. Then m becomes 0 and h = -23 - 1 = -24, which becomes 0, giving
  // 00:00:20.
  if (s < 0) {
    s += 60;
    --m;
  }
  if (m < 0) {
    m += 60;
    --h;
  }
  // A still-negative hour means the end falls on the next day, so 24 is added once.
  if (h < 0) h += 24;
  putTwoDigits(result, 0, h);
  result[2] = ':';
  putTwoDigits(result, 3, m);
  result[5] = ':';
  putTwoDigits(result, 6, s);
}

void NUMBERS(const std::int16_t& n, std::vector<std::int16_t>& numbers) {
  services::ModuleScope scope("NUMBERS");
  // A negative n is treated as 0, leaving only element 0.
  const int count = std::max<int>(n, 0);
  // assign replaces whatever numbers held. Element 0 stays 0 and is never swapped, since j is at
  // least 1.
  numbers.assign(static_cast<std::size_t>(count) + 1, 0);
  for (int i = 1; i <= count; ++i) numbers[i] = static_cast<std::int16_t>(i);
  services::randomReseed(services::secondsSinceMidnight());
  // Every position i swaps with a drawn position j from 1 to count. For example, count 7 and r =
  // 0.5 give j = floor(3.5) + 1 = 4.
  for (int i = 1; i <= count; ++i) {
    const float r = services::randomDraw();
    // n x r stays below n in single precision for every 16-bit n; the bound
    // keeps the exchange inside the array all the same.
    const int j =
        std::min(count, static_cast<int>(services::floorValue(static_cast<float>(count) * r)) + 1);
    std::swap(numbers[i], numbers[j]);
  }
}

void STRIP(std::string& text) {
  services::ModuleScope scope("STRIP");
  // Searching from the back finds the last non-blank. Finding none means the text is empty or all
  // blanks, so it is cleared.
  const auto last = std::find_if_not(text.rbegin(), text.rend(), isBlank);
  if (last == text.rend()) {
    text.clear();
    return;
  }
  // Trailing blanks go first. The leading search then runs on the shortened text and is sure to
  // stop at a non-blank.
  text.erase(last.base(), text.end());
  text.erase(text.begin(), std::find_if_not(text.begin(), text.end(), isBlank));
}

void UPCASE(std::string& text) {
  services::ModuleScope scope("STRIP");  // UPCASE lives in the STRIP module
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
}

}  // namespace windows
