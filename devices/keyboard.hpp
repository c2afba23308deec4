// Keys from the BIOS type-ahead buffer, and mouse-button press counts.
#pragma once

#include <cstdint>
#include <string>

namespace devices {

// Removes every key waiting in the buffer; never waits.
void KEYFLUSH();
// Waits for a key of the set (empty: any key with a character); letters come
// back upper-cased. The character replaces the first character of result.
void KEYWAIT(const std::string& keySet, std::string& result);
// Reports a waiting key (0 and 0 if none) and, with the mouse flag not 0, the
// press counts of the left and right buttons since the last read.
void KEYPOLL(const std::int16_t& mouseFlag, std::int16_t& character, std::int16_t& scan,
             std::int16_t& left, std::int16_t& right);
// As KEYPOLL, with the middle button.
void KEYPOLL3(const std::int16_t& mouseFlag, std::int16_t& character, std::int16_t& scan,
              std::int16_t& left, std::int16_t& middle, std::int16_t& right);

}  // namespace devices
