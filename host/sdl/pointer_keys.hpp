// The pointer keys: F9 turns them on and off. While on, the arrow keys move
// the pointer one grid cell a press and Space or Enter is the left button;
// those keys then do not reach the game. Off, every key is the game's as
// before. Alt+Enter stays the window's.
#pragma once

#include <SDL.h>

#include <functional>
#include <vector>

#include "host/sdl/pointer_moves.hpp"

namespace host::sdl {

class PointerKeys {
 public:
  // toggled: called when F9 turns them on or off.
  PointerKeys(PointerMoves& moves, std::function<void()> toggled);

  bool on() const { return on_; }
  // Takes a key event (or the text of a key it took) of the pointer keys;
  // false for any other event.
  bool handle(const SDL_Event& event);
  // The window lost the keyboard: no key is held any more.
  void letGo() { held_.clear(); }

 private:
  PointerMoves& moves_;
  std::function<void()> toggled_;
  bool on_ = false;
  std::vector<SDL_Scancode> held_;  // keys taken down, whose release is taken too
  bool spaceText_ = false;          // the text of a Space taken is not typed
};

}  // namespace host::sdl
