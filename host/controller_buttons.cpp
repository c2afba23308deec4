#include "host/controller_buttons.hpp"

#include <cctype>

#include "host/keys.hpp"

namespace host {

const std::array<const char*, kControllerButtons> kButtonNames{
    "a",          "b",          "x", "y", "back", "start", "left-shoulder", "right-shoulder",
    "left-stick", "right-stick"};

ButtonUses defaultButtonUses() {
  return {"click", "n", "p", "y", "esc", "enter", "s", "h", "none", "none"};
}

std::optional<std::string> buttonUse(std::string_view word) {
  std::string lower;
  for (const char c : word) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower == "click" || lower == "none") return lower;
  if (lower.size() == 1 && std::isalnum(static_cast<unsigned char>(lower[0]))) return lower;
  if (keyForName(lower)) return lower;
  return std::nullopt;
}

ButtonAction buttonAction(std::string_view use) {
  ButtonAction action;
  if (use == "click") {
    action.click = true;
  } else if (use.size() == 1) {
    action.key = keyForCharacter(static_cast<unsigned char>(use[0]));
  } else if (use != "none") {
    action.key = keyForName(use);
  }
  return action;
}

}  // namespace host
