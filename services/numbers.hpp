// Numbers as the game shows and stores them: number texts with a leading
// blank or minus sign, the value a text begins with, and the whole part.
#pragma once

#include <cstdint>
#include <string>

namespace services {

// " 150", "-75", " 0": a space or a minus sign, then the digits.
std::string numberText(std::int32_t value);
// A double that holds a whole value of up to 16 digits gives its digits with
// no point and no exponent; other values are rounded to 16 significant digits.
std::string numberText(double value);

// The number the text begins with, after leading spaces, tabs and line feeds;
// 0 when no number follows. Blanks between the digits are passed over.
double numberValue(const std::string& text);
// False when that number is too large to hold, so that numberValue would end
// the program with an overflow.
bool numberInRange(const std::string& text);

// The largest whole number not above x.
float floorValue(float x);
double floorValue(double x);

}  // namespace services
