// A framed window with an optional title on the 320x200 graphics screen, in
// character cells of 8x8 pixels (rows 1-25, columns 1-40).
#pragma once

#include <cstdint>
#include <string>

namespace windows {

// Draws the window whose interior runs from (top, left) to (bottom, right),
// its border one cell outside, in frame style 0-4, the border in foreground
// on background, the whole window filled with background. explode -1 grows
// it out of its centre; shadow not 0 draws a black shadow two columns left
// and one row down; titleColour not -1 draws the title's text again in that
// colour. noWait goes to every screen write. On return title is empty and
// explode and shadow are 0.
void CWINDOW(const std::int16_t& top, const std::int16_t& left, const std::int16_t& bottom,
             const std::int16_t& right, const std::int16_t& style, const std::int16_t& foreground,
             const std::int16_t& background, std::int16_t& explode, std::int16_t& shadow,
             const std::int16_t& titleColour, std::string& title, const std::int16_t& noWait);

}  // namespace windows
