#include "host/controller_buttons.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "host/keys.hpp"
#include "host/shown_text.hpp"

namespace host {
namespace {

// The bounds of the lines read: the same as the window's settings file's.
constexpr std::size_t kMostText = 64 * 1024;
constexpr std::size_t kLongestLine = 256;
constexpr std::size_t kMostWarnings = 5;
constexpr std::size_t kShownBytes = 64;  // the most of a value a warning quotes

std::string_view trim(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t\r");
  return s.substr(first, last - first + 1);
}

std::string shown(std::string_view s) {
  const bool cut = s.size() > kShownBytes;
  return shownText(cut ? s.substr(0, kShownBytes) : s) + (cut ? "..." : "");
}

// A stick this near its middle counts as let go (of 1).
constexpr double kDeadZone = 0.2;
// The pointer's speed, in widths of the picture a second, just past the dead
// zone and at the stick's edge; it grows with the square of the push between,
// so that small pushes place it precisely and a full one crosses the board.
constexpr double kSlowest = 0.04, kFastest = 1.6;
// Driver units in one width of the picture: 640 across; down, the 200 units
// of a height that is three quarters of the width.
constexpr double kUnitsAcross = 640, kUnitsDown = 200.0 * 4 / 3;

}  // namespace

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

ButtonUses readButtonUses(std::string_view text, const std::string& source,
                          std::vector<std::string>& warnings) {
  ButtonUses uses = defaultButtonUses();
  const ButtonUses defaults = defaultButtonUses();
  std::size_t told = 0, unshown = 0;
  const auto warn = [&](std::string warning) {
    if (told < kMostWarnings) {
      ++told;
      warnings.push_back(std::move(warning));
    } else {
      ++unshown;
    }
  };
  if (text.size() > kMostText) {
    warnings.push_back(source + ": longer than " + std::to_string(kMostText) +
                       " bytes; the rest ignored");
    text = text.substr(0, kMostText);
  }
  int number = 0;
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    const std::string where = source + ":" + std::to_string(++number) + ": ";
    if (line.size() > kLongestLine) {
      warn(where + "longer than " + std::to_string(kLongestLine) + " bytes; line ignored");
      continue;
    }
    line = trim(line.substr(0, line.find('#')));
    if (line.empty()) continue;
    const auto equals = line.find('=');
    if (equals == std::string_view::npos) {
      warn(where + "\"" + shown(line) + "\" is not a setting (key = value); line ignored");
      continue;
    }
    const std::string_view key = trim(line.substr(0, equals));
    const std::string_view value = trim(line.substr(equals + 1));
    const auto named = std::find_if(kButtonNames.begin(), kButtonNames.end(), [key](const char* n) {
      return key == std::string("controller-") + n;
    });
    if (named == kButtonNames.end()) {
      warn(where + "unknown setting \"" + shown(key) + "\"; line ignored");
      continue;
    }
    const auto i = static_cast<std::size_t>(named - kButtonNames.begin());
    const auto use = buttonUse(value);
    uses[i] = use.value_or(defaults[i]);
    if (!use) {
      warn(where + std::string(key) + " = \"" + shown(value) + "\" is not " + kButtonUseExpected +
           "; using " + defaults[i]);
    }
  }
  if (unshown > 0) {
    warnings.push_back(source + ": and " + std::to_string(unshown) + " more " +
                       (unshown == 1 ? "line" : "lines") + " not understood");
  }
  return uses;
}

StickSpeed stickSpeed(double x, double y) {
  const double push = std::hypot(x, y);
  if (!(push > kDeadZone)) return {};
  const double past = std::min((push - kDeadZone) / (1 - kDeadZone), 1.0);
  const double widths = kSlowest + (kFastest - kSlowest) * past * past;
  return {widths * kUnitsAcross * x / push, widths * kUnitsDown * y / push};
}

}  // namespace host
