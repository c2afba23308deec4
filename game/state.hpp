// The game's state: plain global variables that live for the whole run.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "services/images.hpp"

namespace game {

// The 16-bit whole numbers of the game's variables, as the device routines
// take them; the screens use them too.
using Int = std::int16_t;

// Start-up and play loop.
extern Int mouseButtons;  // buttons found at start-up, 0 = no mouse
extern Int flowPeriod;    // 0: a paced liquid step every pass, 1: every second pass
extern Int soundOff;      // 1: effects and tunes silent
extern Int level;
extern double score;        // whole values
extern double levelPoints;  // points of this level only
extern Int crosses;         // cross passages in this level
extern Int flowState;       // 0 countdown, 1 countdown finished, 2 liquid flowing
extern Int flowEnded;       // 1 once the liquid has ended
extern Int flowTick;        // passes since the last paced liquid step
extern Int keyCode;         // character code read by this pass's poll
extern Int leftPresses;     // left-button presses since the previous poll

// Grid: cellLeft[1..13] and cellTop[1..9], as game/grid.hpp places the cells.
extern std::array<Int, 14> cellLeft;
extern std::array<Int, 10> cellTop;
// Fills both tables; done once at start-up.
void fillGridTables();

// The piece queue: entries 1..154 filled per level, room up to entry 200.
constexpr int kQueueRoom = 200;
constexpr int kQueuePieces = 154;
extern std::array<Int, kQueueRoom + 1> pieceQueue;
extern Int queuePos;  // index of the last piece placed

extern Int startCol, startRow, startDir;

// Countdown and liquid.
extern Int barFill;
extern std::string countdownStart;
extern Int flowX, flowY, flowDir;

// Cursor.
extern Int cursorCol, cursorRow;

// Pictures captured at start-up.
extern services::ImageBuffer liquidDotImage;
extern services::ImageBuffer countdownBarImage;
extern services::ImageBuffer emptyCellImage;
extern services::ImageBuffer obstacleImage;
extern services::ImageBuffer cursorSaveImage;
extern std::array<services::ImageBuffer, 9> gameOverTiles;  // 1..8
extern std::array<services::ImageBuffer, 8> pipeImage;      // kinds 1..7
extern std::array<services::ImageBuffer, 5> startImage;     // outlets 1..4

// Directions.
constexpr Int kUp = 1, kRight = 2, kDown = 3, kLeft = 4;

// Puts an image at the top-left corner of a grid cell.
void putCell(const services::ImageBuffer& image, int col, int row);

// Gives every variable above its value at program start, as a fresh load of
// the program has them: the game run again in the same process (a replay
// gone back to its start) begins as the first run did.
void resetState();

// The game's state as one JSON object, for play scripts.
std::string stateJson();

}  // namespace game
