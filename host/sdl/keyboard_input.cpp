/*
 * Translates SDL key codes and modifier masks into the front ends' common KeyName and KeyMods.
 * keyName searches a fixed table of named keys first, then falls back to SDL's contiguous ranges
 * of function keys, digits and letters; anything else is KeyName::other. keyMods reduces SDL's
 * modifier bits to four flags.
 */
#include "host/sdl/keyboard_input.hpp"

namespace host::sdl {

KeyName keyName(SDL_Keycode sym) {
  struct Named {
    SDL_Keycode sym;
    KeyName name;
  };
  static constexpr Named kNamed[] = {
      {SDLK_RETURN, KeyName::enter},
      {SDLK_ESCAPE, KeyName::escape},
      {SDLK_BACKSPACE, KeyName::backspace},
      {SDLK_TAB, KeyName::tab},
      {SDLK_UP, KeyName::up},
      {SDLK_DOWN, KeyName::down},
      {SDLK_LEFT, KeyName::left},
      {SDLK_RIGHT, KeyName::right},
      {SDLK_PAGEUP, KeyName::pageUp},
      {SDLK_PAGEDOWN, KeyName::pageDown},
      {SDLK_HOME, KeyName::home},
      {SDLK_END, KeyName::end},
      {SDLK_INSERT, KeyName::insert},
      {SDLK_DELETE, KeyName::remove},
      {SDLK_KP_ENTER, KeyName::padEnter},
      {SDLK_KP_PERIOD, KeyName::padPoint},
      {SDLK_KP_PLUS, KeyName::padPlus},
      {SDLK_KP_MINUS, KeyName::padMinus},
      {SDLK_KP_MULTIPLY, KeyName::padTimes},
      {SDLK_KP_DIVIDE, KeyName::padDivide},
      {SDLK_KP_0, padDigitKey(0)},
      {SDLK_KP_1, padDigitKey(1)},
      {SDLK_KP_2, padDigitKey(2)},
      {SDLK_KP_3, padDigitKey(3)},
      {SDLK_KP_4, padDigitKey(4)},
      {SDLK_KP_5, padDigitKey(5)},
      {SDLK_KP_6, padDigitKey(6)},
      {SDLK_KP_7, padDigitKey(7)},
      {SDLK_KP_8, padDigitKey(8)},
      {SDLK_KP_9, padDigitKey(9)},
  };
  // The table is searched linearly, once per key event, before the range checks below.
  for (const auto& n : kNamed) {
    if (n.sym == sym) return n.name;
  }
  // F3, say, gives 1 + (SDLK_F3 - SDLK_F1) = 1 + 2, so functionKey(3); F13 falls outside the range
  // and becomes other.
  if (sym >= SDLK_F1 && sym <= SDLK_F12) return functionKey(1 + (sym - SDLK_F1));
  if (sym >= SDLK_0 && sym <= SDLK_9) return digitKey(sym - SDLK_0);
  // SDL's letter codes are the lowercase characters themselves, so the cast gives 'a' to 'z'.
  if (sym >= SDLK_a && sym <= SDLK_z) return letterKey(static_cast<char>(sym));
  return KeyName::other;
}

KeyMods keyMods(Uint16 mod) {
  KeyMods mods;
  // KMOD_SHIFT and KMOD_CTRL cover both the left and right keys, so either side sets the flag.
  mods.shift = (mod & KMOD_SHIFT) != 0;
  mods.ctrl = (mod & KMOD_CTRL) != 0;
  mods.alt = (mod & KMOD_LALT) != 0;  // the right Alt may be AltGr, which types
  mods.numLock = (mod & KMOD_NUM) != 0;
  return mods;
}

}  // namespace host::sdl
