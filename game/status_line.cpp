/*
 * Formats numbers as text without blanks and prints the score and level at fixed places on row 24
 * through GPRINT.
 */
#include "game/status_line.hpp"

#include "devices/text_output.hpp"
#include "game/state.hpp"
#include "services/numbers.hpp"
#include "windows/utilities.hpp"

namespace game {

std::string numberWithoutBlanks(double value) {
  std::string text = services::numberText(value);
  windows::STRIP(text);
  return text;
}

void printScore(const std::string& tail) {
  // The tail is printed in the same call, right after the number.
  devices::GPRINT("SCORE: " + numberWithoutBlanks(score) + tail, 24, 22, 0, 1, 0);
}

void printLevel() {
  devices::GPRINT("L#:" + numberWithoutBlanks(level), 24, 35, 2, 1, 0);
}

}  // namespace game
