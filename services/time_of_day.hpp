// The time-of-day clock as the game reads it and sets it back.
#pragma once

#include <string>

namespace services {

// "hh:mm:ss", rounded to the nearest second; the hours are not wrapped, so
// the last half second of a day reads "24:00:00".
std::string timeText();
// Seconds since midnight, hundredths included.
float secondsSinceMidnight();
// Sets the time of day from "h:m:s" (one or two digits each, separated by
// colons or full stops; minutes and seconds may be left off), hundredths 0.
// Moves only the time the program reads, never the computer's clock.
void setTimeOfDay(const std::string& text);

}  // namespace services
