#include "host/pc/screen_words.hpp"

#include <algorithm>
#include <cctype>
#include <cstdint>

#include "host/pc/font.hpp"

namespace host {
namespace {

constexpr int kCell = 8;

struct Shape {
  std::uint64_t bits;  // the 64 pixels, a bit each, row by row from the top left
  char character;
  bool operator<(const Shape& other) const { return bits < other.bits; }
};

// The printable characters by their shapes, in the order of the shapes.
const std::vector<Shape>& shapes() {
  static const std::vector<Shape> table = [] {
    std::vector<Shape> t;
    for (int c = 33; c <= 126; ++c) {
      std::uint64_t bits = 0;
      const std::uint8_t* g = glyph(static_cast<std::uint8_t>(c));
      for (int row = 0; row < kCell; ++row) bits = (bits << 8) | g[row];
      t.push_back({bits, static_cast<char>(c)});
    }
    std::sort(t.begin(), t.end());
    return t;
  }();
  return table;
}

// The character of a shape, or 0.
char shaped(std::uint64_t bits) {
  const auto& table = shapes();
  const auto found = std::lower_bound(table.begin(), table.end(), Shape{bits, 0});
  return found != table.end() && found->bits == bits ? found->character : 0;
}

std::string trimmed(const std::string& s) {
  const auto first = s.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// What a cell of the graphics screen shows: a character, ' ' for a cell of
// one colour, or 0 for a drawing.
char cellCharacter(const Machine& m, int column, int row) {
  int colours[2] = {-1, -1};
  std::uint64_t first = 0;  // the pixels of the first colour seen
  for (int y = 0; y < kCell; ++y) {
    for (int x = 0; x < kCell; ++x) {
      const int p = videoPixel(m.video.data(), column * kCell + x, row * kCell + y);
      if (colours[0] < 0) colours[0] = p;
      if (p != colours[0]) {
        if (colours[1] < 0) colours[1] = p;
        if (p != colours[1]) return 0;
      }
      first = (first << 1) | (p == colours[0] ? 1u : 0u);
    }
  }
  if (colours[1] < 0) return ' ';
  // Either colour may be the letter's.
  const char c = shaped(first);
  return c != 0 ? c : shaped(~first);
}

std::vector<std::string> graphicsWords(const Machine& m) {
  std::vector<std::string> lines;
  for (int row = 0; row < kScreenHeight / kCell; ++row) {
    std::string line, run;
    const auto endRun = [&line, &run] {
      const std::string words = trimmed(run);
      run.clear();
      const auto alnum = std::count_if(words.begin(), words.end(),
                                       [](unsigned char c) { return std::isalnum(c) != 0; });
      if (alnum < 2) return;
      line += (line.empty() ? "" : "  ") + words;
    };
    for (int column = 0; column < kScreenWidth / kCell; ++column) {
      const char c = cellCharacter(m, column, row);
      if (c == 0) {
        endRun();
      } else {
        run += c;
      }
    }
    endRun();
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> textWords(const Machine& m) {
  std::vector<std::string> lines;
  for (int row = 0; row < kTextRows; ++row) {
    std::string line;
    for (int column = 0; column < kTextColumns; ++column) {
      const std::uint8_t c = m.text[static_cast<std::size_t>(row * kTextColumns + column) * 2];
      // Frames and shades are drawings: blanks here.
      line += c >= 32 && c <= 126 ? static_cast<char>(c) : ' ';
    }
    line = trimmed(line);
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

}  // namespace

std::vector<std::string> screenWords(const Machine& m) {
  return m.display.mode == 1 ? graphicsWords(m) : textWords(m);
}

}  // namespace host
