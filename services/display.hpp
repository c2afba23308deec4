// The two screen modes and the drawing services of the graphics screen.
#pragma once

#include <string>

namespace services {

constexpr int kTextScreen = 0;
constexpr int kGraphicsScreen = 1;

// The four colours of the graphics screen.
constexpr int kBlack = 0;
constexpr int kCyan = 1;
constexpr int kMagenta = 2;
constexpr int kWhite = 3;

// Drawing kinds of drawLine.
constexpr int kLine = 0;
constexpr int kBox = 1;
constexpr int kFilledBox = 2;

void setScreenMode(int mode);
// The mode shown: 0 text screen, 1 graphics screen.
int screenMode();
void setTextWidth(int columns);
void clearScreen();
void setTextColour(int foreground, int background);
void locateCursor(int row, int column);
void hideCursor();
void printText(const std::string& text, bool endLine);
void drawLine(int x1, int y1, int x2, int y2, int colour, int kind);
void setPixel(int x, int y, int colour);
int readPixel(int x, int y);
void drawCircle(int x, int y, double radius, int colour);

}  // namespace services
