#include "host/web/gamepad_buttons.hpp"

#include <array>

namespace host::web {

std::optional<ControllerButton> gamepadButton(int index) {
  using B = ControllerButton;
  // By the standard mapping's number: A, B, X, Y, the shoulders, the
  // triggers, Back, Start, the sticks' clicks, the D-pad up, down, left and
  // right, then the guide button.
  static constexpr std::array<std::optional<B>, 17> kStandard{
      B::a,         B::b,         B::x,        B::y,         B::leftShoulder, B::rightShoulder,
      std::nullopt, std::nullopt, B::back,     B::start,     B::leftStick,    B::rightStick,
      B::dpadUp,    B::dpadDown,  B::dpadLeft, B::dpadRight, std::nullopt};
  if (index < 0 || index >= static_cast<int>(kStandard.size())) return std::nullopt;
  return kStandard[static_cast<std::size_t>(index)];
}

}  // namespace host::web
