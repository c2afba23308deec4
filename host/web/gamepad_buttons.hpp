// The page's gamepads in the front ends' common terms: which of a game
// controller's buttons (host/controller_buttons) each button of the
// browser's standard mapping is. The page hands over its gamepads' buttons
// by their numbers there, and knows no other order.
#pragma once

#include <optional>

#include "host/kit/controller_buttons.hpp"

namespace host::web {

// The button of the standard mapping numbered `index`; none for those the
// game does not use (the triggers, the guide button) and for numbers beyond.
std::optional<ControllerButton> gamepadButton(int index);

}  // namespace host::web
