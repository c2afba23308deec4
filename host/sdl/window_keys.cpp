/*
 * Looks a pressed key up in the window's key table, folding its modifiers into one Held value in
 * which Ctrl wins over Alt and Shift counts for nothing.
 */
#include "host/sdl/window_keys.hpp"

namespace host::sdl {
namespace {

Held heldOf(Uint16 mod) {
  if ((mod & KMOD_CTRL) != 0) return Held::ctrl;
  if ((mod & KMOD_ALT) != 0) return Held::alt;
  return Held::none;
}

}  // namespace

std::optional<WindowKey> windowKey(const SDL_Keysym& key) {
  const Held held = heldOf(key.mod);
  for (const WindowKeyRow& row : kWindowKeys) {
    if (row.sym == key.sym && (row.held == held || row.held == Held::any)) return row.does;
  }
  return std::nullopt;
}

bool windowOwns(const SDL_Keysym& key) {
  for (const WindowKeyRow& row : kWindowKeys) {
    // A row with nothing held claims its key under every modifier, so Alt+F11 is owned though it
    // does nothing.
    if (row.sym == key.sym && (row.held == Held::none || row.held == Held::any)) return true;
  }
  return windowKey(key).has_value();
}

}  // namespace host::sdl
