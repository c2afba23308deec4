// The pointer keys in the window (host/pointer_keys): SDL's key events named
// in the front ends' common terms. Alt+Enter stays the window's.
#pragma once

#include <SDL.h>

#include <functional>

#include "host/kit/pointer_keys.hpp"
#include "host/kit/pointer_moves.hpp"

namespace host::sdl {

class PointerKeys {
 public:
  // toggled: called when F9 turns them on or off.
  PointerKeys(PointerMoves& moves, std::function<void()> toggled);

  bool on() const { return keys_.on(); }
  // Takes a key event (or the text of a key it took) of the pointer keys;
  // false for any other event.
  bool handle(const SDL_Event& event);
  // The window lost the keyboard: no key is held any more.
  void letGo() { keys_.letGo(); }

 private:
  host::PointerKeys keys_;
};

}  // namespace host::sdl
