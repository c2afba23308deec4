// The window's own keys, which the game never reads: what each does and the
// line the help gives it. One table, read by the window and by --help.
#pragma once

#include <SDL.h>

#include <optional>

#include "host/kit/key_help.hpp"

namespace host::sdl {

enum class WindowKey { fullScreen, screenshot, softer, louder, sound };

// Which modifier a key of the window is held with: none, Alt, Ctrl, or any
// (the keyboard's media keys).
enum class Held { none, alt, ctrl, any };

struct WindowKeyRow {
  const char* name;  // as the help names it; "" for a key it does not list
  SDL_Keycode sym;
  Held held;
  WindowKey does;
};

// A key this table names with nothing held is the window's with any
// modifier: F11 and F12 never reach the game.
inline constexpr WindowKeyRow kWindowKeys[] = {
    {"F11", SDLK_F11, Held::none, WindowKey::fullScreen},
    {"Alt+Enter", SDLK_RETURN, Held::alt, WindowKey::fullScreen},
    {"F12", SDLK_F12, Held::none, WindowKey::screenshot},
    {"Ctrl+F11", SDLK_F11, Held::ctrl, WindowKey::softer},
    {"Ctrl+F12", SDLK_F12, Held::ctrl, WindowKey::louder},
    {"Alt+F12", SDLK_F12, Held::alt, WindowKey::sound},
    {"", SDLK_VOLUMEDOWN, Held::any, WindowKey::softer},
    {"", SDLK_VOLUMEUP, Held::any, WindowKey::louder},
    {"", SDLK_AUDIOMUTE, Held::any, WindowKey::sound},
    {"", SDLK_MUTE, Held::any, WindowKey::sound},
};

inline constexpr KeyHelp kWindowKeyHelp[] = {
    {"F11", "Alt+Enter", false, "full screen on or off"},
    {"F12", nullptr, false, "screenshot into $XDG_PICTURES_DIR/pelkaronde"},
    {"Ctrl+F11", "Ctrl+F12", true, "volume down, up"},
    {"Alt+F12", nullptr, false, "sound off or on"},
};

// What a key pressed does in the window, if anything. With Ctrl held a
// key is a Ctrl row's, else with Alt an Alt row's.
std::optional<WindowKey> windowKey(const SDL_Keysym& key);
// Whether the key is the window's, whether or not it does something.
bool windowOwns(const SDL_Keysym& key);

}  // namespace host::sdl
