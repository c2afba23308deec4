// The picture of the display as a monitor would show it, at native size:
// 320x200 for the graphics screen, 640x200 for the 80-column text screen.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "host/pc/host.hpp"
#include "host/pc/machine.hpp"

namespace host {

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;  // 0xRRGGBB, row by row from the top
};

// The CGA colours: the graphics palette (mode 4, default palette) and the
// sixteen text colours.
extern const std::uint32_t kGraphicsPalette[4];
extern const std::uint32_t kTextPalette[16];

// blinkOn: the phase in which blinking characters and the cursor are shown.
Picture renderDisplay(const Machine& m, bool blinkOn);
// The same into `into`, whose pixels are kept when it is the same size (a
// front end drawing every frame needs no new picture for each).
void renderDisplay(const Machine& m, bool blinkOn, Picture& into);

// Blinking text shows for half of every 32 frames of 60 Hz, as on the CGA:
// the phase at host time t, and when it next changes.
constexpr Nanos kBlinkHalfPeriod = 16 * kSecond / 60;
inline bool blinkOn(Nanos t) {
  return (t / kBlinkHalfPeriod) % 2 == 0;
}
inline Nanos nextBlink(Nanos t) {
  return (t / kBlinkHalfPeriod + 1) * kBlinkHalfPeriod;
}

// What a front end last showed of the display, to tell whether the picture
// changed since.
class ShownPicture {
 public:
  // Whether the display, in the blink phase given, differs from what was shown.
  bool changed(const Machine& m, bool blinkOn) const;
  // The display as it is now was shown, in that blink phase.
  void shown(const Machine& m, bool blinkOn);

 private:
  bool shown_ = false;
  bool blink_ = false;
  std::array<std::uint8_t, kVideoBytes> video_{};
  std::array<std::uint8_t, kTextPageBytes> text_{};
  Display display_;
};

// Whether the picture depends on the blink phase (text screen with blinking
// cells or a visible cursor).
bool displayBlinks(const Machine& m);

}  // namespace host
