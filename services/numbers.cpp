#include "services/numbers.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "services/errors.hpp"

namespace services {
namespace {

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n';
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

std::string numberText(std::int32_t value) {
  const std::string digits = std::to_string(value);
  return value < 0 ? digits : " " + digits;
}

std::string numberText(double value) {
  if (value == 0) return " 0";  // minus zero too
  // A whole number of fewer than 16 digits shows them all, as %.16G would
  // show it: the game's scores, at every step of the liquid.
  if (std::fabs(value) < 1e15 && value == std::trunc(value)) {
    const std::string digits = std::to_string(static_cast<long long>(value));
    return value < 0 ? digits : " " + digits;
  }
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.16G", value);
  std::string text = buffer;
  // Fractions go without their leading zero, and a double's exponent is
  // marked D, as the game's number texts have always been.
  const std::size_t digits = text[0] == '-' ? 1 : 0;
  if (text.compare(digits, 2, "0.") == 0) text.erase(digits, 1);
  if (const auto e = text.find('E'); e != std::string::npos) text[e] = 'D';
  return value < 0 ? text : " " + text;
}

namespace {

// The number the text begins with; too large a number gives infinity.
double leadingNumber(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && isBlank(text[i])) ++i;
  // Gather sign, digits, point and exponent, passing over blanks among them.
  std::string number;
  bool point = false, exponent = false, digitSeen = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (isBlank(c)) continue;
    if (isDigit(c)) {
      number += c;
      digitSeen = true;
    } else if ((c == '+' || c == '-') && (number.empty() || number.back() == 'e')) {
      number += c;
    } else if (c == '.' && !point && !exponent) {
      number += c;
      point = true;
    } else if ((c == 'E' || c == 'e' || c == 'D' || c == 'd') && digitSeen && !exponent) {
      number += 'e';
      exponent = true;
    } else {
      break;
    }
  }
  if (!digitSeen) return 0;
  // An exponent with no digits of its own counts as none.
  while (!number.empty() && !isDigit(number.back()) && number.back() != '.') number.pop_back();
  return std::strtod(number.c_str(), nullptr);
}

}  // namespace

double numberValue(const std::string& text) {
  const double value = leadingNumber(text);
  if (std::isinf(value)) fail(kOverflow, "numberValue");
  return value;
}

bool numberInRange(const std::string& text) {
  return !std::isinf(leadingNumber(text));
}

float floorValue(float x) {
  return std::floor(x);
}

double floorValue(double x) {
  return std::floor(x);
}

}  // namespace services
