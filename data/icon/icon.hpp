// The game's icon: four pieces of the board in a ring with the liquid on its
// way round, drawn with the game's own pieces and colours, and scaled to
// square pictures for the desktop and the window.
#pragma once

#include "host/pc/render.hpp"

namespace icon {

// The sizes of the desktop's icon theme (hicolor) that the install carries.
constexpr int kSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

// The icon at size x size pixels. The ring of 2 x 2 cells is 50 x 42 pixels of
// the graphics screen, whose pixels are taller than wide: on a monitor of its
// time it is square, and so it is here.
host::Picture drawIcon(int size);

// The sizes of a web app's icons (the page's manifest).
constexpr int kWebSizes[] = {192, 512};

// The icon for a launcher that cuts its own shape out of it (a web app's
// "maskable" icon): the icon at four fifths of the size, in the middle of a
// square of the colour of its corner, so that any shape keeps the whole ring.
host::Picture maskableIcon(int size);

}  // namespace icon
