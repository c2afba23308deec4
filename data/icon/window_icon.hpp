// The icon of the game's window: drawn by the build with the game's own
// pieces (draw-icon), compiled in so that it needs no file at run time.
#pragma once

#include "host/pc/render.hpp"

namespace icon {

host::Picture windowIcon();

}  // namespace icon
