// What a game controller's buttons do, as the player sets it: each button
// stands for the pointer's left button, for one key the game reads, or for
// nothing. The D-pad and the left stick always move the pointer. The names
// and the defaults are the same for every front end; a controller button
// never reaches the game as anything but these keys and the pointer.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/pc/machine.hpp"

namespace host {

// A controller's buttons that the game uses, as every front end names them
// to host/controller_input: first the ones that can be set, in the order of
// kButtonNames, then the D-pad's, which always move the pointer a cell.
enum class ControllerButton {
  a,
  b,
  x,
  y,
  back,
  start,
  leftShoulder,
  rightShoulder,
  leftStick,
  rightStick,
  dpadUp,
  dpadDown,
  dpadLeft,
  dpadRight,
};
constexpr int kControllerButtons = 10;  // those that can be set

// The words a button's use is written in: "click" (the left button),
// "none", a letter or digit, or a key's play-script name (enter, esc, space,
// f1 ...). Each button's, by ControllerButton.
using ButtonUses = std::array<std::string, kControllerButtons>;

// Each button's name as the settings name it (after "controller-"): a, b,
// x, y, back, start, left-shoulder, right-shoulder, left-stick, right-stick.
extern const std::array<const char*, kControllerButtons> kButtonNames;

// A gives the left button; B = N, Y = Y, X = P, Start = Enter, Back = Esc,
// the left shoulder S, the right one H; the sticks' clicks nothing.
ButtonUses defaultButtonUses();

// The word for a use as written by the player (letters of any case), or
// none when it names no use.
std::optional<std::string> buttonUse(std::string_view word);

// What a use's word does: the left button, a key, or nothing.
struct ButtonAction {
  bool click = false;
  std::optional<Key> key;
};
ButtonAction buttonAction(std::string_view use);

// What a use may be, as a warning about a bad one says it.
constexpr const char* kButtonUseExpected = "click, none, a letter, a digit or a key such as enter";

// The uses set by `controller-NAME = use` lines (for a front end that keeps
// no other settings, as the page): blank lines and # comments are skipped;
// every other line that cannot be understood, or is longer than 256 bytes, is
// told by a warning naming `source`, its line and its value, as the window's
// settings tell theirs, the button keeping its default. At most 5 warnings,
// then one counting the rest; no more than 64 KiB of the text is read.
ButtonUses readButtonUses(std::string_view text, const std::string& source,
                          std::vector<std::string>& warnings);

}  // namespace host
