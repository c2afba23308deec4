// The words the screen shows, for a player who cannot see it (the page's
// live region for a screen reader): the text screen's lines as they are,
// and on the graphics screen the text the program printed there, read back
// from the picture itself, cell by cell of the font, so that whatever the
// program drew over a word takes it away. Nothing of the machine changes.
#pragma once

#include <string>
#include <vector>

#include "host/pc/machine.hpp"

namespace host {

// The screen's lines of words, top to bottom, without the empty ones. On
// the graphics screen a line holds the runs of text with two letters or
// digits at least (a lone sign is more likely a drawing than a word),
// two blanks apart.
std::vector<std::string> screenWords(const Machine& m);

}  // namespace host
