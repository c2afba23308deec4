// The game's framed windows on the graphics screen: all in frame style 1,
// drawn at once, without shadow, every write timed to the display.
#pragma once

#include <string>

namespace game {

void frameWindow(int top, int left, int bottom, int right, int foreground, int background,
                 int titleColour, const std::string& title);

}  // namespace game
