/*
 * Turns SDL key and text events into the common pointer-key description and hands them to
 * host::PointerKeys, which decides whether each one is taken. The constructor wraps the F9
 * callback and drops the bool the inner keys report.
 */
#include "host/sdl/pointer_keys.hpp"

#include "host/sdl/keyboard_input.hpp"

namespace host::sdl {

PointerKeys::PointerKeys(PointerMoves& moves, std::function<void()> toggled)
    : keys_(moves, [toggled = std::move(toggled)](bool) {
        // An empty toggled is allowed; the wrapper then does nothing.
        if (toggled) toggled();
      }) {}

bool PointerKeys::handle(const SDL_Event& event) {
  if (event.type == SDL_TEXTINPUT) return keys_.text(event.text.text);
  if (event.type != SDL_KEYDOWN && event.type != SDL_KEYUP) return false;
  const SDL_Keysym& sym = event.key.keysym;
  PointerKey key;
  key.name = keyName(sym.sym);
  key.space = sym.sym == SDLK_SPACE;
  key.place = sym.scancode;
  key.mods = keyMods(sym.mod);
  // Either Alt: Alt+Enter is the window's full screen with the right one too.
  key.mods.alt = (sym.mod & KMOD_ALT) != 0;
  key.down = event.type == SDL_KEYDOWN;
  key.repeat = event.key.repeat != 0;
  return keys_.key(key);
}

}  // namespace host::sdl
