// The board as a page a person reads, on a phone or a desktop: made by the
// server, every text in it escaped, no script.
#pragma once

#include <string>
#include <string_view>

#include "hall/store.hpp"

namespace hall {

// Text made safe inside HTML, in an element or a quoted attribute.
std::string escapedHtml(std::string_view text);

// The name sent with a game as the game takes initials: the characters it
// takes (A to z, letters upper-cased), at most three; "???" when none is.
std::string nameAsTyped(std::string_view sent);

// The date of a moment, YYYY-MM-DD (UTC).
std::string dayOf(std::int64_t seconds);

// The page of the board `page` (from 1) of a period, `perPage` entries a
// page.
std::string boardHtml(const BoardPage& board, Period period, long long page, int perPage);

}  // namespace hall
