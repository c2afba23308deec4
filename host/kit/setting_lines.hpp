// Lines of `key = value` settings, as the window's settings file and a game
// controller's button lines hold them. Read within bounds: at most
// kMostSettingText bytes (a line cut there is not read), lines of at most
// kLongestSettingLine bytes; `#` starts a comment and blanks around keys
// and values do not count. Every line that cannot be taken is told by a
// warning naming the source and the line: the first kMostSettingWarnings,
// then one counting the rest. Text quoted from the lines is escaped
// (host::shownText) and cut short.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

inline constexpr std::size_t kMostSettingText = 64 * 1024;
inline constexpr std::size_t kLongestSettingLine = 256;
inline constexpr std::size_t kMostSettingWarnings = 5;

// The text without the blanks (spaces, tabs, carriage returns) around it.
std::string_view trimmed(std::string_view s);

// Text from the lines as a warning quotes it: escaped, and no more than 64
// bytes of it.
std::string quotedSetting(std::string_view s);

// What a reader makes of one setting: nothing when it took it, else the
// warning (without the "source:line: " that goes before it).
using TakeSetting = std::function<std::string(std::string_view key, std::string_view value)>;

// Reads the lines of `text`, handing each setting to `take`; warnings go to
// `warnings`. In time and memory linear in the text's size.
void readSettingLines(std::string_view text, const std::string& source,
                      std::vector<std::string>& warnings, const TakeSetting& take);

}  // namespace host
