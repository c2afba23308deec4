// A framed window with an optional title on the 80x25 text screen: the
// text-screen twin of CWINDOW, with colour attributes, a choice of page, a
// pause between the frames of its growing, and five kinds of shadow.
#pragma once

#include <cstdint>
#include <string>

namespace windows {

// Draws the window whose interior runs from (top, left) to (bottom, right) on
// text page `page`, its border one cell outside, in frame style 0-4 (any
// other style is drawn as 0 and the caller's style becomes 0), with the
// attribute of foreground (0-31) on background (0-7).
// explode: 0 drawn at once; otherwise grown from the centre, pausing explode
// scan lines after each frame when positive.
// shadow: 0 none; positive: shade characters in that attribute, two columns
// left and one row down; -1 and -2: the cells there recoloured with attribute
// 0 or 8; -3 or less: the cells two columns right and one row down
// recoloured with attribute 8.
// titleColour: -1 the title keeps the window's attribute; 0-31 that colour
// on the window's background; 32 or more that attribute.
// noWait goes to every screen write. On return title is empty and explode
// and shadow are 0.
void WINDOW(const std::int16_t& top, const std::int16_t& left, const std::int16_t& bottom,
            const std::int16_t& right, std::int16_t& style, const std::int16_t& foreground,
            const std::int16_t& background, std::int16_t& explode, std::int16_t& shadow,
            const std::int16_t& titleColour, std::string& title, const std::int16_t& page,
            const std::int16_t& noWait);

}  // namespace windows
