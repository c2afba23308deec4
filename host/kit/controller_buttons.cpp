/*
 * Turns the words a player writes for a controller button into uses and actions. buttonUse checks
 * a word and lowercases it, and buttonAction makes it a click or a Key. readButtonUses reads
 * controller-NAME lines through readSettingLines, whose callback returns a warning or an empty
 * string.
 */
#include "host/kit/controller_buttons.hpp"

#include <algorithm>
#include <cctype>

#include "host/kit/setting_lines.hpp"
#include "host/pc/keys.hpp"

namespace host {

// Same order as the first ten ControllerButton values; the indices into ButtonUses follow it.
const std::array<const char*, kControllerButtons> kButtonNames{
    "a",          "b",          "x", "y", "back", "start", "left-shoulder", "right-shoulder",
    "left-stick", "right-stick"};

ButtonUses defaultButtonUses() {
  return {"click", "n", "p", "y", "esc", "enter", "s", "h", "none", "none"};
}

std::optional<std::string> buttonUse(std::string_view word) {
  std::string lower;
  // Lowered first, so "Esc" is stored as "esc".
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
    // Letters and digits each have a row in keyForCharacter's table, so a one-byte use always gets
    // a key.
    action.key = keyForCharacter(static_cast<unsigned char>(use[0]));
  } else if (use != "none") {
    action.key = keyForName(use);
  }
  return action;
}

ButtonUses readButtonUses(std::string_view text, const std::string& source,
                          std::vector<std::string>& warnings) {
  ButtonUses uses = defaultButtonUses();
  const ButtonUses defaults = defaultButtonUses();
  readSettingLines(text, source, warnings, [&](std::string_view key, std::string_view value) {
    const auto named = std::find_if(kButtonNames.begin(), kButtonNames.end(), [key](const char* n) {
      return key == std::string("controller-") + n;
    });
    if (named == kButtonNames.end()) {
      return "unknown setting \"" + quotedSetting(key) + "\"; line ignored";
    }
    const auto i = static_cast<std::size_t>(named - kButtonNames.begin());
    const auto use = buttonUse(value);
    // A bad value puts the button back to its default, even one set by an earlier line:
    // "controller-y = banana" leaves "y".
    uses[i] = use.value_or(defaults[i]);
    if (use) return std::string();
    return std::string(key) + " = \"" + quotedSetting(value) + "\" is not " + kButtonUseExpected +
           "; using " + defaults[i];
  });
  return uses;
}

}  // namespace host
