/*
 * Formats KeyHelp lines, for the documents as one string of keys, and for --help as a two-column
 * list folded to 80 columns.
 */
#include "host/kit/key_help.hpp"

#include <sstream>

namespace host {

std::string keysText(const KeyHelp& line) {
  std::string text = line.key;
  if (line.other != nullptr) text += (line.opposite ? " / " : " or ") + std::string(line.other);
  return text;
}

std::string helpLines(std::span<const KeyHelp> lines) {
  constexpr std::size_t kKeysColumn = 24, kWidth = 80;
  std::string out;
  for (const KeyHelp& line : lines) {
    std::string row = "  " + std::string(line.key);
    if (line.other != nullptr) row += ", " + std::string(line.other);
    // The keys are padded to column 24. Keys as long as that or longer get one space, and their
    // text starts later on the same line.
    row += row.size() < kKeysColumn ? std::string(kKeysColumn - row.size(), ' ') : " ";
    std::istringstream words(line.does);
    std::size_t column = row.size();
    bool first = true;
    for (std::string word; words >> word;) {
      // A word that would pass column 80 starts a new line indented by 24; for example, "window"
      // at column 75 needs 82. A first word is never moved, so a word too long for a line runs
      // past 80.
      if (!first && column + 1 + word.size() > kWidth) {
        row += "\n" + std::string(kKeysColumn, ' ');
        column = kKeysColumn;
        first = true;
      }
      if (!first) {
        row += ' ';
        ++column;
      }
      row += word;
      column += word.size();
      first = false;
    }
    out += row + "\n";
  }
  return out;
}

}  // namespace host
