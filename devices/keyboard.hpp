// Keys from the BIOS type-ahead buffer, and mouse-button press counts.
#pragma once

#include <cstdint>
#include <string>

#include "host/pc/keys.hpp"

namespace devices {

// The scan codes KEYPOLL reports, by key (kUp, kPageDown ...).
namespace scan = host::scan;

// Tells the host which screen reads the keys from now on (the name of one
// of the game's tables of keys, a string that lives as long as the
// program), for a front end that shows a player the keys that matter.
// Nothing else changes: no key is read, no time passes.
void KEYSFOR(const char* screen);
// Removes every key waiting in the buffer; never waits.
void KEYFLUSH();
// Waits for a key of the set (empty: any key with a character); letters are
// upper-cased before the comparison, so only capitals in the set match them.
// The character replaces the first character of result (an empty result
// becomes that one character). Keys without a character are never taken.
void KEYWAIT(const std::string& keySet, std::string& result);
// Reports a waiting key (0 and 0 if none; grey keys with character code 0) and,
// with the mouse flag not 0, the press counts of the left and right buttons
// since the last read, which start again from 0. Never waits.
void KEYPOLL(const std::int16_t& mouseFlag, std::int16_t& character, std::int16_t& scan,
             std::int16_t& left, std::int16_t& right);
// As KEYPOLL, with the middle button.
void KEYPOLL3(const std::int16_t& mouseFlag, std::int16_t& character, std::int16_t& scan,
              std::int16_t& left, std::int16_t& middle, std::int16_t& right);

}  // namespace devices
