/*
 * Tests the clock text, the seconds count and setting the time of day. Each check runs inside a
 * simulation through `at`, which starts the simulated clock at a given "HH:MM:SS.hh" time, so
 * every reading is known exactly. The setting tests also let simulated time pass, to show that
 * later readings go on from the time set.
 */
#include "services/time_of_day.hpp"

#include <gtest/gtest.h>

#include "host/pc/host.hpp"
#include "tests/support/simulate.hpp"

namespace services {
namespace {

using host::sim::simulate;

// Runs body with the clock started at the time given ("HH:MM:SS.hh").
void at(const std::string& start, const std::function<void()>& body) {
  const auto outcome = simulate(body, "start " + start + "\nend 86400000");
  // An empty error means the body ran to its end without the game stopping.
  EXPECT_EQ(outcome.error, "");
}

// 12:59:59.60 has hundredths of 50 or more, so the seconds go to 60 and carry through minutes into
// hours, giving 13:00:00; 23:59:59.50 carries to 24:00:00 because hours are not wrapped.
TEST(TimeText, RoundsToTheNearestSecondAndCarries) {
  const struct {
    const char* clock;
    const char* text;
  } cases[] = {
      {"12:34:56.49", "12:34:56"}, {"12:34:56.50", "12:34:57"}, {"12:59:59.60", "13:00:00"},
      {"09:05:03.00", "09:05:03"}, {"23:59:59.50", "24:00:00"}, {"00:00:00.00", "00:00:00"},
  };
  for (const auto& c : cases) {
    at(c.clock, [&] { EXPECT_EQ(timeText(), c.text) << c.clock; });
  }
}

TEST(SecondsSinceMidnight, CountsHundredthsInSinglePrecision) {
  // (12 * 60 + 34) * 60 + 56 = 45296, plus 0.25 from the hundredths.
  at("12:34:56.25", [] { EXPECT_EQ(secondsSinceMidnight(), 45296.25f); });
  // 86399.99 cannot be held exactly in a float, so it is compared with its float conversion.
  at("23:59:59.99", [] { EXPECT_EQ(secondsSinceMidnight(), static_cast<float>(86399.99)); });
  at("00:00:00.00", [] { EXPECT_EQ(secondsSinceMidnight(), 0.0f); });
}

TEST(SetTimeOfDay, LaterReadingsGoOnFromTheTimeSet) {
  // The time set drops the start's .73 hundredths to 0. After 2.5 s the clock is at 14:30:07.50,
  // which rounds up to 14:30:08 and counts as 52207.5 seconds.
  at("15:00:00.73", [] {
    setTimeOfDay("14:30:05");
    EXPECT_EQ(host::timeOfDay().hundredths, 0);
    EXPECT_EQ(timeText(), "14:30:05");
    host::sleepUntil(host::now() + 2 * host::kSecond + 500 * host::kMillisecond);
    EXPECT_EQ(timeText(), "14:30:08");
    EXPECT_EQ(secondsSinceMidnight(), 52207.5f);
  });
}

// "7" and "7:45" leave the missing fields at 0; "24:00:00" is let through and sets midnight.
TEST(SetTimeOfDay, AcceptsShortFieldsAndFullStops) {
  const struct {
    const char* text;
    const char* then;
  } cases[] = {
      {"1:2:3", "01:02:03"}, {"10.20.30", "10:20:30"}, {"7", "07:00:00"},
      {"7:45", "07:45:00"},  {"23:59:59", "23:59:59"}, {"24:00:00", "00:00:00"},
  };
  for (const auto& c : cases) {
    at("12:00:00.00", [&] {
      setTimeOfDay(c.text);
      EXPECT_EQ(timeText(), c.then) << c.text;
    });
  }
}

TEST(SetTimeOfDay, RefusesWhatIsNoTime) {
  for (const char* text : {"", "25:00:00", "12:60:00", "12:00:60", "24:00:01", "12-00-00",
                           "12:00:00 ", "123:00:00", ":12:00", "12:00:"}) {
    // "123:00:00" fails because its third digit stands where a separator must be; "12:00:00 "
    // fails on the trailing space; "12:00:" fails because no digit follows the last colon.
    const auto outcome = host::sim::simulateUntilStopped([&] { setTimeOfDay(text); });
    EXPECT_EQ(outcome.error.rfind("Illegal function call in module PELKAR", 0), 0u)
        << '"' << text << "\" " << outcome.error;
  }
}

}  // namespace
}  // namespace services
