// The window's key events made into the PC's keys: character and scan codes
// as the BIOS keeps them, and the PC keyboard's own typematic repeat for the
// key held down (SDL's repeats, of keys and of their text, are not used).
#pragma once

#include <SDL.h>

#include <optional>

#include "host/frontend.hpp"

namespace host::sdl {

// The PC key of a key event that types no text of its own: Enter, Escape,
// Backspace, Tab, the grey cursor and editing keys (character code E0h), the
// keypad, F1-F10 and Ctrl and Alt with letters. Character keys come as text.
std::optional<Key> keyForEvent(SDL_Keycode sym, Uint16 mod);

class KeyboardInput {
 public:
  // Each delivers the keys it types into the type-ahead buffer (host::typeKey).
  // A key is known by its place on the keyboard (scancode) for its release:
  // what it means (sym) may change while it is down, when the layout changes.
  void keyDown(SDL_Keycode sym, SDL_Scancode place, Uint16 mod, bool sdlRepeat, Nanos t);
  void keyUp(SDL_Scancode place);
  void text(const char* utf8, Nanos t);
  // The window lost the keyboard: no key is held any more.
  void releaseAll();
  // Types the repeats of the held key that are due by t.
  void repeat(Nanos t);
  // When the next repeat is due, kForever if none.
  Nanos nextRepeat() const { return nextRepeat_; }

 private:
  void hold(Key key, Nanos t);

  SDL_Scancode heldPlace_ = SDL_SCANCODE_UNKNOWN;
  Key held_{};
  Nanos nextRepeat_ = kForever;
  bool sdlRepeating_ = false;  // SDL repeats the key: its text is not typed
  bool swallowText_ = false;   // the key typed on its own: its text is not typed again
  bool awaitingText_ = false;  // a character key is down: its text is the key that repeats
};

}  // namespace host::sdl
