/*
 * Checks the number texts of integers and doubles, the number a text begins with, the overflow
 * that ends the program, and floor in both precisions.
 */
#include "services/numbers.hpp"

#include <gtest/gtest.h>

#include "tests/support/simulate.hpp"

namespace services {
namespace {

TEST(NumberText, IntegersStartWithABlankOrAMinus) {
  EXPECT_EQ(numberText(7), " 7");
  EXPECT_EQ(numberText(0), " 0");
  EXPECT_EQ(numberText(-75), "-75");
  // The 16-bit value goes to the integer overload, not the double one.
  EXPECT_EQ(numberText(std::int16_t{-32768}), "-32768");
}

// Values from 1e15 up and fractions go through %.16G: -1e15 still prints in full, 1e16 gets an
// exponent marked D, and 0.5 loses its leading zero.
TEST(NumberText, WholeDoublesShowTheirDigitsOnly) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {100, " 100"},
      {150, " 150"},
      {0, " 0"},
      {-0.0, " 0"},
      {-225, "-225"},
      {1234567890123456, " 1234567890123456"},  // 16 digits: no exponent
      {1e16, " 1D+16"},                         // 17 digits: rounded to 16
      {0.5, " .5"},
      {-2.25, "-2.25"},
      {10512, " 10512"},
      {-1, "-1"},
      {999999999999999, " 999999999999999"},
      {-1e15, "-1000000000000000"},
      {123456.5, " 123456.5"},
  };
  for (const auto& c : cases) EXPECT_EQ(numberText(c.value), c.text) << c.value;
}

// Blanks inside are passed over (1 2 gives 12), reading stops at the first other byte such as a
// comma, D marks an exponent like E, and an exponent with no digits is dropped.
TEST(NumberValue, ReadsTheNumberATextBeginsWith) {
  const struct {
    const char* text;
    double value;
  } cases[] = {
      {"00", 0},     {"07", 7},      {"59", 59},   {"  ", 0},   {"", 0},
      {" 150", 150}, {"\t\n42", 42}, {"-75", -75}, {"1 2", 12}, {"12AB", 12},
      {"2.5", 2.5},  {"1E3", 1000},  {"1D2", 100}, {"3E", 3},   {"ABC", 0},
      {"-", 0},      {".5", 0.5},    {"+8", 8},    {"1,5", 1},
  };
  for (const auto& c : cases) EXPECT_EQ(numberValue(c.text), c.value) << '"' << c.text << '"';
}

TEST(NumberValue, ANumberBeyondTheDoublesRangeOverflows) {
  const auto outcome = host::sim::simulateUntilStopped([] { numberValue("1E999"); });
  EXPECT_EQ(outcome.error.rfind("Overflow in module PELKAR", 0), 0u) << outcome.error;
  EXPECT_FALSE(numberInRange("1E999"));
  // Four hundred nines are beyond a double's range even without an exponent.
  EXPECT_FALSE(numberInRange(std::string(400, '9')));
  EXPECT_TRUE(numberInRange("1E300"));
  EXPECT_TRUE(numberInRange("300x"));
}

TEST(FloorValue, RoundsTowardsMinusInfinity) {
  EXPECT_EQ(floorValue(6.99), 6);
  EXPECT_EQ(floorValue(-0.5), -1);
  EXPECT_EQ(floorValue(3.0), 3);
  EXPECT_EQ(floorValue(7 * 0.9999999) + 1, 7);
  EXPECT_EQ(floorValue(7.0f * 0.99999994f) + 1, 7);  // the largest draw, in single precision
}

}  // namespace
}  // namespace services
