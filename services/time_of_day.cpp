#include "services/time_of_day.hpp"

#include <cstdio>

#include "host/pc/host.hpp"
#include "services/errors.hpp"

namespace services {
namespace {

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// Reads one field of one or two digits from text at i.
bool readField(const std::string& text, std::size_t& i, int& value) {
  if (i >= text.size() || !isDigit(text[i])) return false;
  value = text[i++] - '0';
  if (i < text.size() && isDigit(text[i])) value = value * 10 + (text[i++] - '0');
  return true;
}

}  // namespace

std::string timeText() {
  const host::TimeOfDay t = host::timeOfDay();
  int h = t.hours, m = t.minutes, s = t.seconds;
  if (t.hundredths >= 50 && ++s == 60) {
    s = 0;
    if (++m == 60) {
      m = 0;
      ++h;
    }
  }
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", h, m, s);
  return text;
}

float secondsSinceMidnight() {
  const host::TimeOfDay t = host::timeOfDay();
  const double seconds = (t.hours * 60.0 + t.minutes) * 60.0 + t.seconds + t.hundredths / 100.0;
  return static_cast<float>(seconds);
}

void setTimeOfDay(const std::string& text) {
  int fields[3] = {0, 0, 0};
  std::size_t i = 0;
  bool good = readField(text, i, fields[0]);
  for (int k = 1; good && k < 3 && i < text.size(); ++k) {
    good = (text[i] == ':' || text[i] == '.') && readField(text, ++i, fields[k]);
  }
  good = good && i == text.size();
  const int h = fields[0], m = fields[1], s = fields[2];
  // The last half second of a day reads 24:00:00; set back to it, the clock
  // goes on from midnight instead of stopping the game.
  const bool midnight = h == 24 && m == 0 && s == 0;
  if (!good || ((h > 23 || m > 59 || s > 59) && !midnight)) {
    fail(kIllegalFunctionCall, "setTimeOfDay");
  }
  host::setTimeOfDay(midnight ? 0 : h, m, s);
}

}  // namespace services
