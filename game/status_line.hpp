// The score and level texts of the status line.
#pragma once

#include <string>

namespace game {

// A number as the status line shows it: its text without blanks.
std::string numberWithoutBlanks(double value);
// "SCORE: " and the score at row 24, column 22, followed by the given tail.
void printScore(const std::string& tail = "");
// "L#:" and the level at row 24, column 35.
void printLevel();

}  // namespace game
