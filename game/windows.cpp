/*
 * Wraps CWINDOW for the game, fixing frame style 1 and a final argument of 0, and narrowing each
 * int to the 16-bit Int it takes.
 */
#include "game/windows.hpp"

#include "game/state.hpp"
#include "windows/cwindow.hpp"

namespace game {

void frameWindow(int top, int left, int bottom, int right, int foreground, int background,
                 int titleColour, const std::string& title) {
  // CWINDOW clears the caller's title, explode and shadow: pass copies.
  std::string titleText = title;
  // Zero for explode and shadow gives the drawing at once and without shadow.
  Int explode = 0, shadow = 0;
  windows::CWINDOW(static_cast<Int>(top), static_cast<Int>(left), static_cast<Int>(bottom),
                   static_cast<Int>(right), 1, static_cast<Int>(foreground),
                   static_cast<Int>(background), explode, shadow, static_cast<Int>(titleColour),
                   titleText, 0);
}

}  // namespace game
