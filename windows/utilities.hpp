// Small routines shared by the game's screens: the time between two clock
// readings, a shuffled run of numbers, and blank stripping and upper-casing
// of texts. Every argument is passed by reference.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace windows {

// result: the time from start to end ("hh:mm:ss" each) as "hh:mm:ss",
// wrapping over midnight; "ERROR   " when either text is shorter than 8.
void ELAPSED(const std::string& start, const std::string& end, std::string& result);
// numbers: made anew with elements 1 to n (element 0 unused, 0), holding the
// numbers 1 to n in random order, the generator reseeded from the clock.
void NUMBERS(const std::int16_t& n, std::vector<std::int16_t>& numbers);
// Removes every leading and trailing character with a code from 0 to 32.
void STRIP(std::string& text);
// a-z become A-Z; every other character stays.
void UPCASE(std::string& text);

}  // namespace windows
