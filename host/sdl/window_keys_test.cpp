/*
 * Checks windowKey and windowOwns together over a table of keys and modifiers, each case labelled
 * so that a failing expectation names the case it came from.
 */
#include "host/sdl/window_keys.hpp"

#include <gtest/gtest.h>

namespace host::sdl {
namespace {

// Which keys are the window's, and what each does with which modifier held.
TEST(WindowKeys, EachKeyWithItsModifier) {
  struct Case {
    const char* what;
    SDL_Keycode sym;
    Uint16 mod;
    std::optional<WindowKey> does;
    // Whether windowOwns keeps the key from the game; this can hold while does is empty, as for
    // Alt+F11.
    bool owned;
  };
  const Case cases[] = {
      {"F11", SDLK_F11, KMOD_NONE, WindowKey::fullScreen, true},
      {"Shift+F11 is F11", SDLK_F11, KMOD_LSHIFT, WindowKey::fullScreen, true},
      {"Alt+F11 does nothing, nor reaches the game", SDLK_F11, KMOD_LALT, std::nullopt, true},
      {"Ctrl+F11", SDLK_F11, KMOD_RCTRL, WindowKey::softer, true},
      {"F12", SDLK_F12, KMOD_NONE, WindowKey::screenshot, true},
      {"Ctrl+F12", SDLK_F12, KMOD_LCTRL, WindowKey::louder, true},
      {"Ctrl takes before Alt", SDLK_F12, KMOD_LCTRL | KMOD_LALT, WindowKey::louder, true},
      {"Alt+F12", SDLK_F12, KMOD_RALT, WindowKey::sound, true},
      {"Alt+Enter with either Alt", SDLK_RETURN, KMOD_RALT, WindowKey::fullScreen, true},
      {"Enter is the game's", SDLK_RETURN, KMOD_NONE, std::nullopt, false},
      {"Ctrl+Enter is the game's", SDLK_RETURN, KMOD_LCTRL, std::nullopt, false},
      {"the volume key with Shift", SDLK_VOLUMEUP, KMOD_LSHIFT, WindowKey::louder, true},
      {"the mute key", SDLK_AUDIOMUTE, KMOD_NONE, WindowKey::sound, true},
      {"F9 is the pointer keys', not the window's", SDLK_F9, KMOD_NONE, std::nullopt, false},
  };
  for (const Case& c : cases) {
    // Ties each failure below to its case's label, since every case runs through the same two
    // expectations.
    SCOPED_TRACE(c.what);
    // Only sym and mod are set and the rest stays zeroed, since the two functions under test read
    // no other field.
    SDL_Keysym key{};
    key.sym = c.sym;
    key.mod = c.mod;
    EXPECT_EQ(windowKey(key), c.does);
    EXPECT_EQ(windowOwns(key), c.owned);
  }
}

}  // namespace
}  // namespace host::sdl
