// The window's key events in the front ends' common terms (host/key_events):
// which key an SDL key code names, and which modifiers are held. The PC
// codes and the typematic repeat are the same for every front end.
#pragma once

#include <SDL.h>

#include "host/kit/key_events.hpp"

namespace host::sdl {

KeyName keyName(SDL_Keycode sym);
KeyMods keyMods(Uint16 mod);

}  // namespace host::sdl
