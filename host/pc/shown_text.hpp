// Text from outside the program (a script's line, an option, a settings
// line) as a message shows it on a terminal: control bytes and bytes that are
// not UTF-8 as \xNN, so that a file cannot retitle, clear or garble the
// player's terminal through an error message.
#pragma once

#include <string>
#include <string_view>

namespace host {

std::string shownText(std::string_view text);

}  // namespace host
