#include "host/sdl/pointer_keys.hpp"

#include <algorithm>
#include <cstring>

namespace host::sdl {

PointerKeys::PointerKeys(PointerMoves& moves, std::function<void()> toggled)
    : moves_(moves), toggled_(std::move(toggled)) {}

bool PointerKeys::handle(const SDL_Event& event) {
  if (event.type == SDL_TEXTINPUT) {
    const bool space = spaceText_ && std::strcmp(event.text.text, " ") == 0;
    spaceText_ = false;
    return space;
  }
  if (event.type == SDL_KEYUP) {
    const auto held = std::find(held_.begin(), held_.end(), event.key.keysym.scancode);
    if (held == held_.end()) return event.key.keysym.sym == SDLK_F9;
    held_.erase(held);
    const SDL_Keycode sym = event.key.keysym.sym;
    if (sym == SDLK_SPACE || sym == SDLK_RETURN || sym == SDLK_KP_ENTER) moves_.release();
    return true;
  }
  if (event.type != SDL_KEYDOWN) return false;
  const SDL_Keysym& key = event.key.keysym;
  const bool first = event.key.repeat == 0;
  spaceText_ = false;
  if (key.sym == SDLK_F9) {
    if (first) {
      on_ = !on_;
      if (toggled_) toggled_();
    }
    return true;
  }
  if (!on_) return false;
  // A key held down moves or clicks once; the toolkit's repeats are taken
  // and dropped.
  const auto take = [&] {
    if (!first) return false;
    if (std::find(held_.begin(), held_.end(), key.scancode) == held_.end()) {
      held_.push_back(key.scancode);
    }
    return true;
  };
  switch (key.sym) {
    case SDLK_UP:
      if (take()) moves_.step(0, -1);
      return true;
    case SDLK_DOWN:
      if (take()) moves_.step(0, 1);
      return true;
    case SDLK_LEFT:
      if (take()) moves_.step(-1, 0);
      return true;
    case SDLK_RIGHT:
      if (take()) moves_.step(1, 0);
      return true;
    case SDLK_SPACE:
      spaceText_ = true;
      if (take()) moves_.press();
      return true;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      if ((key.mod & KMOD_ALT) != 0) return false;  // the window's full screen
      if (take()) moves_.press();
      return true;
    default:
      return false;
  }
}

}  // namespace host::sdl
