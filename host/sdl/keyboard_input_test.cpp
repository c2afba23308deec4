/*
 * Checks keyName and keyMods case by case against tables of expected results, each failure
 * labelled with the key or mask that caused it.
 */
#include "host/sdl/keyboard_input.hpp"

#include <gtest/gtest.h>

namespace host::sdl {
namespace {

TEST(SdlKeys, KeyCodesNameTheirKeys) {
  struct Case {
    SDL_Keycode sym;
    KeyName name;
  };
  // Each range is tried at both ends (F1 and F12, 0 and 9, a and z), and some keys that lie just
  // outside every entry and range (space, shift, GUI, F13) must come out as other.
  const Case cases[] = {
      {SDLK_RETURN, KeyName::enter},
      {SDLK_KP_ENTER, KeyName::padEnter},
      {SDLK_ESCAPE, KeyName::escape},
      {SDLK_BACKSPACE, KeyName::backspace},
      {SDLK_TAB, KeyName::tab},
      {SDLK_UP, KeyName::up},
      {SDLK_PAGEDOWN, KeyName::pageDown},
      {SDLK_DELETE, KeyName::remove},
      {SDLK_KP_0, padDigitKey(0)},
      {SDLK_KP_9, padDigitKey(9)},
      {SDLK_KP_PERIOD, KeyName::padPoint},
      {SDLK_KP_DIVIDE, KeyName::padDivide},
      {SDLK_F1, functionKey(1)},
      {SDLK_F12, functionKey(12)},
      {SDLK_0, digitKey(0)},
      {SDLK_9, digitKey(9)},
      {SDLK_a, letterKey('a')},
      {SDLK_z, letterKey('z')},
      {SDLK_SPACE, KeyName::other},
      {SDLK_LSHIFT, KeyName::other},
      {SDLK_LGUI, KeyName::other},
      {SDLK_F13, KeyName::other},
  };
  for (const auto& c : cases) {
    // SDL_GetKeyName prints the key's readable name beside a failed expectation.
    EXPECT_EQ(keyName(c.sym), c.name) << SDL_GetKeyName(c.sym);
  }
}

TEST(SdlKeys, ModifiersHeld) {
  struct Case {
    Uint16 mod;
    bool shift, ctrl, alt, numLock;
  };
  // Each case sets a single modifier bit, so a flag read from the wrong bit would show up in that
  // case's row.
  const Case cases[] = {
      {KMOD_NONE, false, false, false, false},
      {KMOD_RSHIFT, true, false, false, false},
      {KMOD_LCTRL, false, true, false, false},
      {KMOD_LALT, false, false, true, false},
      // The right Alt may be AltGr, which types: it is no Alt to the PC.
      {KMOD_RALT, false, false, false, false},
      {KMOD_NUM, false, false, false, true},
  };
  for (const auto& c : cases) {
    const KeyMods m = keyMods(c.mod);
    // The mask is streamed as a number, naming the case that failed.
    EXPECT_EQ(m.shift, c.shift) << c.mod;
    EXPECT_EQ(m.ctrl, c.ctrl) << c.mod;
    EXPECT_EQ(m.alt, c.alt) << c.mod;
    EXPECT_EQ(m.numLock, c.numLock) << c.mod;
  }
}

}  // namespace
}  // namespace host::sdl
