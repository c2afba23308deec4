/*
 * Checks the frame-building helpers: the three lines frameLines gives for each style, how
 * placeTitle writes a bracketed title into a top line, and how centreOf and grow walk a rectangle
 * out from its centre to its full size. growth below repeats the same centreOf-then-grow loop that
 * WINDOW runs, so its expected lists are the frames a growing window draws.
 */
#include "windows/frame_lines.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace windows {
namespace {

// Turns a line into its byte codes from 0 to 255, so box characters compare as numbers rather than
// as signed chars.
std::vector<int> codes(const std::string& text) {
  return std::vector<int>(reinterpret_cast<const unsigned char*>(text.data()),
                          reinterpret_cast<const unsigned char*>(text.data()) + text.size());
}

TEST(FrameLines, StylesUseTheirBoxCharacters) {
  // Interior width 2: corner, two of the edge, corner; side, two blanks, side.
  struct Case {
    int style;
    std::vector<int> top, middle, bottom;
  };
  const Case cases[] = {
      {0, {32, 32, 32, 32}, {32, 32, 32, 32}, {32, 32, 32, 32}},
      {1, {218, 196, 196, 191}, {179, 32, 32, 179}, {192, 196, 196, 217}},
      {2, {201, 205, 205, 187}, {186, 32, 32, 186}, {200, 205, 205, 188}},
      {3, {214, 196, 196, 183}, {186, 32, 32, 186}, {211, 196, 196, 189}},
      {4, {213, 205, 205, 184}, {179, 32, 32, 179}, {212, 205, 205, 190}},
      {5, {32, 32, 32, 32}, {32, 32, 32, 32}, {32, 32, 32, 32}},
      {-1, {32, 32, 32, 32}, {32, 32, 32, 32}, {32, 32, 32, 32}},
  };
  for (const auto& c : cases) {
    const FrameLines lines = frameLines(c.style, 2);
    EXPECT_EQ(codes(lines.top), c.top) << c.style;
    EXPECT_EQ(codes(lines.middle), c.middle) << c.style;
    EXPECT_EQ(codes(lines.bottom), c.bottom) << c.style;
  }
  // A line is the interior width plus its two corner or side cells: 33 + 2 = 35.
  EXPECT_EQ(frameLines(1, 33).top.size(), 35u);
}

TEST(FrameLines, TitlePlacement) {
  struct Case {
    std::string title;
    int width;
    bool placed;
    std::string top;  // style 2
  };
  // A title is placed only when its length plus the two brackets is less than the width, leaving
  // at least one edge cell. "ab" needs 4 of 5 and fits, while "abc" needs 5 of 5 and does not. An
  // unplaced title returns false and leaves the line as it was.
  const Case cases[] = {
      {"ab", 5, true, "\xC9[ab]\xCD\xBB"},
      {"abc", 5, false, "\xC9\xCD\xCD\xCD\xCD\xCD\xBB"},
      {"", 5, false, "\xC9\xCD\xCD\xCD\xCD\xCD\xBB"},
      {"x", 4, true, "\xC9[x]\xCD\xBB"},
      {"x", 3, false, "\xC9\xCD\xCD\xCD\xBB"},
      {"x", 1, false, "\xC9\xCD\xBB"},
  };
  for (const auto& c : cases) {
    std::string top = frameLines(2, c.width).top;
    EXPECT_EQ(placeTitle(top, c.title, c.width), c.placed) << c.title << " in " << c.width;
    EXPECT_EQ(top, c.top) << c.title << " in " << c.width;
  }
}

// Records every frame from the first grow up to the window itself. Because of the do-while, a
// window already equal to its grown centre still gives one frame.
std::vector<Rect> growth(const Rect& window) {
  std::vector<Rect> frames;
  Rect frame = centreOf(window);
  do {
    grow(frame, window);
    frames.push_back(frame);
  } while (frame != window);
  return frames;
}

TEST(FrameLines, GrowingFromTheCentre) {
  // Each step moves the rows out by one and the columns by three, clamped to the window. Columns
  // 5-37 have centre 21, so the frames run 18-24, 15-27 and so on, and the last step from 6-36 is
  // clamped to 5-37.
  EXPECT_EQ(growth({12, 5, 14, 37}), (std::vector<Rect>{{12, 18, 14, 24},
                                                        {12, 15, 14, 27},
                                                        {12, 12, 14, 30},
                                                        {12, 9, 14, 33},
                                                        {12, 6, 14, 36},
                                                        {12, 5, 14, 37}}));
  // Even sizes start from an inverted centre, which the first step rights.
  EXPECT_EQ(centreOf({5, 10, 6, 13}), (Rect{6, 12, 5, 11}));
  EXPECT_EQ(growth({5, 10, 6, 13}), (std::vector<Rect>{{5, 10, 6, 13}}));
  EXPECT_EQ(growth({7, 7, 7, 7}), (std::vector<Rect>{{7, 7, 7, 7}}));
  // Tall and narrow: the rows take longer than the columns.
  EXPECT_EQ(growth({2, 40, 9, 41}),
            (std::vector<Rect>{{5, 40, 6, 41}, {4, 40, 7, 41}, {3, 40, 8, 41}, {2, 40, 9, 41}}));
}

TEST(FrameLines, OnlyUprightRectanglesGrow) {
  // A single cell is upright. A top below the bottom, or a left past the right, is not.
  EXPECT_TRUE(upright({1, 1, 1, 1}));
  EXPECT_FALSE(upright({2, 1, 1, 1}));
  EXPECT_FALSE(upright({1, 2, 1, 1}));
}

}  // namespace
}  // namespace windows
