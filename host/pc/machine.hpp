// The emulated PC's state: plain data shared by both front ends. Only the
// services and device routines, and the front ends, reach it.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

namespace host {

constexpr int kVideoBytes = 16384;   // CGA 320x200 four-colour memory image
constexpr int kVideoOddBank = 8192;  // odd pixel rows start here
constexpr int kVideoRowBytes = 80;   // bytes per pixel row, four pixels a byte
constexpr int kScreenWidth = 320;
constexpr int kScreenHeight = 200;
constexpr int kTextColumns = 80;
constexpr int kTextRows = 25;
constexpr int kTextPageBytes = 4096;  // one page of 80x25 cells, rounded up as on the CGA
constexpr int kTextPages = 4;

struct Display {
  int mode = 0;  // 0 text screen, 1 graphics screen
  int textWidth = 80;
  int cursorRow = 1;  // text cursor, counted from 1
  int cursorColumn = 1;
  bool cursorVisible = true;
  int textForeground = 7;  // 0-31, 16-31 blinking
  int textBackground = 0;  // 0-7
  int drawColour = 3;      // graphics drawing colour
};

struct Key {
  std::uint8_t character = 0;  // code page 437, 0 for keys without a character
  std::uint8_t scan = 0;       // IBM PC scan code
  bool operator==(const Key&) const = default;
};

// The BIOS type-ahead buffer.
struct KeyboardBuffer {
  static constexpr std::size_t kCapacity = 15;
  std::deque<Key> keys;
  bool enhanced = true;  // 101/102-key keyboard (BIOS flag byte 0040:0096 bit 4)
  // Which of the program's screens reads the keys now, as the program last
  // told (devices::KEYSFOR): for a front end that shows a player the keys
  // that matter. Nothing the program does depends on it.
  const char* reading = nullptr;
};

// The mouse driver (interrupt 33h) in the 320x200 mode: x 0-639, y 0-199.
struct MouseDriver {
  bool installed = true;
  int buttons = 3;
  int x = 320;
  int y = 100;
  int minX = 0, maxX = 639;
  int minY = 0, maxY = 199;
  std::array<int, 3> presses{};  // left, right, middle: presses since last read
  std::array<bool, 3> down{};
};

struct Machine {
  std::array<std::uint8_t, kVideoBytes> video{};
  std::array<std::uint8_t, kTextPageBytes * kTextPages> text{};
  Display display;
  KeyboardBuffer keyboard;
  MouseDriver mouse;
  // Where the game's files are (host/files.hpp): a name is read from the
  // game directory, the player's own, first, then from the data directory;
  // writes go to the game directory only. With no data directory the game
  // directory holds everything, as a build folder or a play script's does.
  std::filesystem::path gameDirectory = ".";
  std::filesystem::path dataDirectory;
  bool makeGameDirectory = false;  // made, with its parents, by the first write
  // Names that read as empty files wherever they are asked for: a command-line
  // switch standing in for a file whose presence is a setting.
  std::vector<std::string> givenFiles;
  std::int64_t timeOfDayOffset = 0;  // ns: time of day = host time + offset, modulo a day
};

// Where pixel (x, y) of the graphics screen lies in the graphics memory:
// even rows from 0, odd rows from kVideoOddBank, kVideoRowBytes a row, four
// pixels a byte with the leftmost in bits 7-6.
constexpr int videoOffset(int x, int y) {
  return (y & 1) * kVideoOddBank + (y >> 1) * kVideoRowBytes + (x >> 2);
}
constexpr int videoShift(int x) {
  return 6 - 2 * (x & 3);
}
// Colour 0-3 of a pixel of a graphics memory image.
inline int videoPixel(const std::uint8_t* video, int x, int y) {
  return (video[videoOffset(x, y)] >> videoShift(x)) & 3;
}
// Sets a pixel of a graphics memory image to colour 0-3.
inline void setVideoPixel(std::uint8_t* video, int x, int y, int colour) {
  std::uint8_t& byte = video[videoOffset(x, y)];
  const int shift = videoShift(x);
  byte = static_cast<std::uint8_t>((byte & ~(3 << shift)) | ((colour & 3) << shift));
}

// The one machine. Front ends reset it when a program starts. Inline: the
// drawing services reach it for every run of pixels.
extern Machine theMachine;
inline Machine& machine() {
  return theMachine;
}
// The machine as it is switched on: everything zero, the text pages blank.
void resetMachine();

// Light grey on black: the attribute of a cleared text screen.
constexpr std::uint8_t kPlainTextAttribute = 0x07;

// Blanks count character cells of the text memory, from cell `first` on, in
// the attribute.
void blankTextCells(Machine& m, int first, int count, std::uint8_t attribute = kPlainTextAttribute);
// Moves the 80x25 text screen (page 0) up one row; its last row is blank in
// the attribute.
void scrollTextUp(Machine& m, std::uint8_t attribute);

}  // namespace host
