/*
 * Splits settings text into lines, strips comments and blanks, and hands each key and value to
 * take. warn stores only kMostSettingWarnings warnings and counts the rest. The summaries for
 * those and for text cut at kMostSettingText follow after all lines are read.
 */
#include "host/kit/setting_lines.hpp"

#include "host/pc/shown_text.hpp"

namespace host {
namespace {

constexpr std::size_t kShownBytes = 64;

}  // namespace

std::string_view trimmed(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t\r");
  // last exists because first did; "  a=1\r" gives first 2, last 4, so "a=1".
  return s.substr(first, last - first + 1);
}

std::string quotedSetting(std::string_view s) {
  const bool cut = s.size() > kShownBytes;
  // The escaped first 64 bytes get "..." so the warning shows the text was cut.
  return shownText(cut ? s.substr(0, kShownBytes) : s) + (cut ? "..." : "");
}

void readSettingLines(std::string_view text, const std::string& source,
                      std::vector<std::string>& warnings, const TakeSetting& take) {
  std::size_t told = 0, unshown = 0;
  const auto warn = [&](std::string warning) {
    if (told < kMostSettingWarnings) {
      ++told;
      warnings.push_back(std::move(warning));
    } else {
      ++unshown;
    }
  };
  bool tooLong = false;
  if (text.size() > kMostSettingText) {
    // The rest is not read; a line cut at the limit is not either.
    text = text.substr(0, kMostSettingText);
    const auto lastLine = text.rfind('\n');
    // With no newline in the first kMostSettingText bytes, nothing is read.
    text = text.substr(0, lastLine == std::string_view::npos ? 0 : lastLine + 1);
    tooLong = true;
  }
  int number = 0;
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    // Counted before any skip, so skipped lines keep the numbers match the text's lines.
    const std::string where = source + ":" + std::to_string(++number) + ": ";
    if (line.size() > kLongestSettingLine) {
      warn(where + "longer than " + std::to_string(kLongestSettingLine) + " bytes; line ignored");
      continue;
    }
    // A '#' anywhere starts a comment, even inside a value.
    line = trimmed(line.substr(0, line.find('#')));
    if (line.empty()) continue;
    // Only the first '=' splits, so a value may hold more '='.
    const auto equals = line.find('=');
    if (equals == std::string_view::npos) {
      warn(where + "\"" + quotedSetting(line) + "\" is not a setting (key = value); line ignored");
      continue;
    }
    std::string problem = take(trimmed(line.substr(0, equals)), trimmed(line.substr(equals + 1)));
    if (!problem.empty()) warn(where + problem);
  }
  // These summaries follow the line warnings and are not capped.
  if (unshown > 0) {
    warnings.push_back(source + ": and " + std::to_string(unshown) + " more " +
                       (unshown == 1 ? "line" : "lines") + " not understood");
  }
  if (tooLong) {
    warnings.push_back(source + ": longer than " + std::to_string(kMostSettingText / 1024) +
                       " KiB; the rest is not read, and its settings keep their defaults");
  }
}

}  // namespace host
