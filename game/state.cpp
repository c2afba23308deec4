/*
 * Defines the game's global variables and picture buffers, zeroes the variables for a rerun, fills
 * the cell-corner tables, and writes the whole state as JSON. fillGridTables must run before
 * putCell, which reads cellLeft and cellTop to place an image. The buffers are only sized here and
 * are filled by the start-up captures.
 */
#include "game/state.hpp"

#include <string>

#include "game/grid.hpp"
#include "services/display.hpp"

namespace game {

Int mouseButtons = 0;
Int flowPeriod = 0;
Int soundOff = 0;
Int level = 0;
double score = 0;
double levelPoints = 0;
Int crosses = 0;
Int flowState = 0;
Int flowEnded = 0;
Int flowTick = 0;
Int keyCode = 0;
Int leftPresses = 0;

std::array<Int, 14> cellLeft{};
std::array<Int, 10> cellTop{};

std::array<Int, kQueueRoom + 1> pieceQueue{};
Int queuePos = 0;
Int startCol = 0, startRow = 0, startDir = 0;

Int barFill = 0;
std::string countdownStart;
Int flowX = 0, flowY = 0, flowDir = 0;
Int cursorCol = 0, cursorRow = 0;

// Buffer sizes in words, as the game reserves them: every capture fits.
services::ImageBuffer liquidDotImage(11);
services::ImageBuffer countdownBarImage(501);
services::ImageBuffer emptyCellImage(276);
services::ImageBuffer obstacleImage(276);
services::ImageBuffer cursorSaveImage(276);
// Each of the nine slots is assigned a 276-word buffer; slot 0 is allocated too, though tiles are
// numbered from 1.
std::array<services::ImageBuffer, 9> gameOverTiles = [] {
  std::array<services::ImageBuffer, 9> tiles;
  tiles.fill(services::ImageBuffer(276));
  return tiles;
}();
std::array<services::ImageBuffer, 8> pipeImage = [] {
  std::array<services::ImageBuffer, 8> pipes;
  pipes.fill(services::ImageBuffer(276));
  return pipes;
}();
std::array<services::ImageBuffer, 5> startImage = [] {
  std::array<services::ImageBuffer, 5> starts;
  starts.fill(services::ImageBuffer(276));
  return starts;
}();

void resetState() {
  mouseButtons = flowPeriod = soundOff = level = 0;
  score = levelPoints = 0;
  crosses = flowState = flowEnded = flowTick = keyCode = leftPresses = 0;
  cellLeft.fill(0);
  cellTop.fill(0);
  pieceQueue.fill(0);
  queuePos = startCol = startRow = startDir = 0;
  barFill = 0;
  countdownStart.clear();
  flowX = flowY = flowDir = cursorCol = cursorRow = 0;
  // The captured pictures are captured again at start-up before any use.
}

void fillGridTables() {
  // Indices 1 through kColumns + 1 and kRows + 1 are written and index 0 stays 0; arrays of 14 and
  // 10 hold at most kColumns = 12 and kRows = 8.
  for (int i = 1; i <= grid::kColumns + 1; ++i) cellLeft[i] = static_cast<Int>(grid::cellLeft(i));
  for (int j = 1; j <= grid::kRows + 1; ++j) cellTop[j] = static_cast<Int>(grid::cellTop(j));
}

void putCell(const services::ImageBuffer& image, int col, int row) {
  // col and row index the tables unchecked, so they must lie within 1..13 and 1..9.
  services::putImage(cellLeft[col], cellTop[row], image, services::kPutStore);
}

std::string stateJson() {
  // Built by hand rather than with a string stream: the page's program then
  // links none of the streams' locale machinery.
  std::string json;
  const auto field = [&json](const char* name, long long value) {
    json += ",\"";
    json += name;
    json += "\":";
    json += std::to_string(value);
  };
  // score and levelPoints are doubles holding whole values; the cast to long long drops any
  // fraction, so the JSON carries integers.
  json = "{\"score\":" + std::to_string(static_cast<long long>(score));
  field("levelPoints", static_cast<long long>(levelPoints));
  field("level", level);
  field("crosses", crosses);
  field("soundOff", soundOff);
  field("flowPeriod", flowPeriod);
  field("flowState", flowState);
  field("flowEnded", flowEnded);
  field("flowTick", flowTick);
  field("barFill", barFill);
  json += ",\"countdownStart\":\"" + countdownStart + "\"";
  field("flowX", flowX);
  field("flowY", flowY);
  field("flowDir", flowDir);
  field("cursorCol", cursorCol);
  field("cursorRow", cursorRow);
  field("queuePos", queuePos);
  json += ",\"pieceQueue\":[";
  // All 201 entries, index 0 included, are written, whether or not this level filled them.
  for (int i = 0; i <= kQueueRoom; ++i) {
    if (i) json += ",";
    json += std::to_string(pieceQueue[i]);
  }
  json += "]";
  field("startCol", startCol);
  field("startRow", startRow);
  field("startDir", startDir);
  field("mouseButtons", mouseButtons);
  // The mode is read from the display when this is called, not from a stored variable.
  field("mode", services::screenMode());
  json += "}";
  return json;
}

}  // namespace game
