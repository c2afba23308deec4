#include "game/flow.hpp"

#include <string>

#include "game/sounds.hpp"
#include "game/state.hpp"
#include "game/status_line.hpp"
#include "services/display.hpp"
#include "services/images.hpp"
#include "services/numbers.hpp"
#include "services/time_of_day.hpp"
#include "windows/utilities.hpp"

namespace game {
namespace {

struct Probe {
  int dx, dy;        // the pixel read, from the head
  int moveX, moveY;  // the one-pixel move
  int jumpX, jumpY;  // the jump probe
  int jumpMoveX, jumpMoveY;
};

// Indexed by direction 1 up, 2 right, 3 down, 4 left. The head is the dot's
// top-left pixel, so probes right and down look three pixels on.
constexpr Probe kProbes[5] = {
    {},
    {0, -1, 0, -1, 0, -6, 0, -3},
    {3, 0, 1, 0, 6, 0, 3, 0},
    {0, 3, 0, 1, 0, 6, 0, 3},
    {-1, 0, -1, 0, -6, 0, -3, 0},
};

void putDot() {
  services::putImage(flowX, flowY, liquidDotImage, services::kPutStore);
}

bool isClear(int x, int y) {
  return services::readPixel(x, y) == services::kBlack;
}

// Moves the head when the probed pixel is free (colour 0): the dot goes to
// the new place, the direction is taken, and the points are scored.
bool advance(int dir, int probeX, int probeY, int moveX, int moveY, int points) {
  if (!isClear(flowX + probeX, flowY + probeY)) return false;
  flowX = static_cast<Int>(flowX + moveX);
  flowY = static_cast<Int>(flowY + moveY);
  putDot();
  flowDir = static_cast<Int>(dir);
  score += points;
  levelPoints += points;
  return true;
}

// A one-pixel move in the direction.
bool tryMove(int dir) {
  const Probe& p = kProbes[dir];
  return advance(dir, p.dx, p.dy, p.moveX, p.moveY, 3);
}

// The three-pixel jump over liquid laid across the way: a cross passage.
bool tryJump(int dir) {
  const Probe& p = kProbes[dir];
  if (!advance(dir, p.jumpX, p.jumpY, p.jumpMoveX, p.jumpMoveY, 100)) return false;
  crosses = static_cast<Int>(crosses + 1);
  crossTune();
  return true;
}

}  // namespace

void tickCountdown() {
  if (flowState == 1) return;
  std::string elapsed;
  windows::ELAPSED(countdownStart, services::timeText(), elapsed);
  if (services::numberValue(elapsed.substr(6, 2)) < 1) return;
  barFill = static_cast<Int>(barFill + 6);
  services::drawLine(2, barFill + 59, 7, barFill + 64, services::kMagenta, services::kFilledBox);
  countdownStart = services::timeText();
  toneIfSound(100, 0.1);
  if (barFill >= 110) {
    flowState = 1;
    startTune();
  }
}

void stepFlow() {
  printScore();
  if (flowEnded == 1) return;
  if (flowState == 0) {
    tickCountdown();
    if (flowState == 0) return;
  }
  if (flowState == 1) {
    flowState = 2;
    flowX = static_cast<Int>(cellLeft[startCol] + 11);
    flowY = static_cast<Int>(cellTop[startRow] + 9);
    putDot();
    return;
  }
  // First try: on in the direction last taken (unless left), then left.
  if (flowDir >= 1 && flowDir <= 3 && tryMove(flowDir)) return;
  if (tryMove(kLeft)) return;
  // Second try: every direction in turn.
  for (int dir = kUp; dir <= kLeft; ++dir) {
    if (tryMove(dir)) return;
  }
  // A jump over liquid that crosses the way.
  if (flowDir >= 1 && flowDir <= 3 && tryJump(flowDir)) return;
  if (tryJump(kLeft)) return;
  flowEnded = 1;
}

}  // namespace game
