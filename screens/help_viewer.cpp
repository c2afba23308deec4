/*
 * Reads the help file into slots 1 to 90 and shows it in a framed, scrolling window on the text
 * screen. showHelp saves the graphics screen, and during a game the time of day as well. It
 * switches to 80-column text, then either runs runTextViewer or shows a not-found message for four
 * seconds. Afterwards it returns to graphics, restores the saved screen and, during a game, the
 * clock. runTextViewer trims trailing empty lines and draws the frame and the key line. It redraws
 * the view from an off-screen page each time scrolledFirstLine gives a new first line, and it
 * returns on G or g.
 */
#include "screens/help_viewer.hpp"

#include <optional>

#include "devices/clock.hpp"
#include "devices/files.hpp"
#include "devices/keyboard.hpp"
#include "devices/screen_copies.hpp"
#include "devices/text_output.hpp"
#include "game/keys_read.hpp"
#include "game/sounds.hpp"
#include "game/state.hpp"
#include "screens/dialogs.hpp"
#include "services/display.hpp"
#include "services/text_files.hpp"
#include "services/time_of_day.hpp"
#include "windows/window.hpp"

namespace screens {
namespace {

using game::Int;

constexpr const char* kHelpFile = "PELKAR.HLP";
constexpr int kFileNumber = 1;

// The help's lines in slots 1..kHelpLines, or nothing when the file is
// missing or holds no line at all.
std::optional<std::vector<std::string>> readHelpLines() {
  Int readable = 0;
  devices::FEXISTS(kHelpFile, readable);
  if (readable == 0) return std::nullopt;
  services::openFile(kHelpFile, kFileNumber, services::kInputMode);
  // An empty file counts as a missing one, so showHelp reports both with the same message.
  if (services::atEndOfFile(kFileNumber) != 0) {
    services::closeFile(kFileNumber);
    return std::nullopt;
  }
  // Slot 0 stays unused. A file shorter than 90 lines leaves empty strings in the later slots,
  // which runTextViewer trims as trailing empty lines. Lines past the 90th are never read.
  std::vector<std::string> lines(kHelpLines + 1);
  for (int slot = 1; slot <= kHelpLines && services::atEndOfFile(kFileNumber) == 0; ++slot) {
    lines[slot] = services::readLine(kFileNumber);
  }
  services::closeFile(kFileNumber);
  return lines;
}

// Which scrolling key the key read is, if any.
std::optional<Scroll> scrollKey(Int character, Int scan) {
  namespace key = devices::scan;
  // Character 0 marks an extended key, read by its scan code. The control codes Ctrl-E, Ctrl-X,
  // Ctrl-R and Ctrl-C do the same four moves.
  if ((character == 0 && scan == key::kUp) || character == 5) return Scroll::lineUp;
  if ((character == 0 && scan == key::kDown) || character == 24) return Scroll::lineDown;
  if ((character == 0 && scan == key::kPageUp) || character == 18) return Scroll::pageUp;
  if ((character == 0 && scan == key::kPageDown) || character == 3) return Scroll::pageDown;
  return std::nullopt;
}

}  // namespace

int scrolledFirstLine(Scroll key, int f, int h, int n) {
  switch (key) {
    case Scroll::lineUp:
      return f > 1 ? f - 1 : f;
    case Scroll::lineDown:
      return f + h - 1 < n ? f + 1 : f;
    case Scroll::pageUp:
      if (h < f) return f - h;
      return 1;
    case Scroll::pageDown: {
      const int t = f + h;
      if (t < n) return t;
      return n - h + 1 < 1 ? 1 : n - h + 1;
    }
  }
  // Reached only by a value outside the four keys.
  return f;
}

void runTextViewer(const std::vector<std::string>& lines, const TextView& view) {
  const Int top = view.top, left = view.left, bottom = view.bottom, right = view.right;
  const Int windowAttr = view.windowAttribute, textAttr = view.textAttribute;
  const Int page = view.page, noWait = view.noWait;
  // n becomes the last non-empty line, but at least 1. A file of "  indented", an empty line, a
  // long line and three empty lines gives n = 3. Slot 0 is never examined.
  int n = static_cast<int>(lines.size()) - 1;
  while (n > 1 && lines[n].empty()) --n;
  if (n < 1) n = 1;
  int f = 1;
  // For rows 2 to 22 and columns 2 to 79: h = 21 rows, and w = 76 characters placed from column
  // left + 1 = 3. Longer lines are cut to w.
  const int h = bottom - top + 1;
  const int w = right - left - 1;

  devices::CellPage offScreen{};
  Int cells = 0;
  // The block is sized for the rectangle one cell larger on every side. A size of zero or less
  // gives an empty block.
  devices::RECTSIZE(static_cast<Int>(top - 1), static_cast<Int>(left - 1),
                    static_cast<Int>(bottom + 1), static_cast<Int>(right + 1), cells);
  devices::CellBlock block(cells > 0 ? static_cast<std::size_t>(cells) : 0);

  // Bit 7 of the attribute adds 16 to the foreground, the low four bits give the rest of the
  // foreground, and bits 4 to 6 give the background. The attribute 0x71 gives foreground 1 and
  // background 7.
  const Int foreground = static_cast<Int>((windowAttr & 15) + ((windowAttr & 0x80) ? 16 : 0));
  const Int background = static_cast<Int>((windowAttr >> 4) & 7);
  Int frameStyle = view.frameStyle, explode = 0, shadow = 0;
  std::string titleText = view.title;
  windows::WINDOW(top, left, bottom, right, frameStyle, foreground, background, explode, shadow,
                  view.titleColour, titleText, page, noWait);
  devices::VPRINT("        Arrow Keys to Scroll           <G>o to Game", 25, 10, 0, 0);

  // Each view is composed whole off-screen and copied in one sweep.
  const auto show = [&] {
    // Rows past n are left empty, so the rows below the end of the text show blank.
    devices::PAGECLR(offScreen, textAttr);
    for (int k = 1; k <= h; ++k) {
      const int i = f + k - 1;
      const std::string text =
          i <= n && i < static_cast<int>(lines.size()) ? lines[i].substr(0, w) : std::string();
      devices::PAGEPUT(offScreen, text, static_cast<Int>(top + k - 1), static_cast<Int>(left + 1),
                       textAttr);
    }
    devices::RECTGET(offScreen, top, left, bottom, right, block);
    devices::RECTPUT(block, top, left, bottom, right, page, noWait);
  };
  show();

  // Tells the host which key table this screen reads.
  game::readingKeysOf(game::kInstructions);
  for (;;) {
    Int character = 0, scan = 0, presses = 0, rightPresses = 0;
    devices::KEYPOLL(0, character, scan, presses, rightPresses);
    // A character and scan code that are both zero mean no key was read, so the loop polls again.
    if (character == 0 && scan == 0) continue;
    if (character == 'G' || character == 'g') return;
    const std::optional<Scroll> key = scrollKey(character, scan);
    if (!key) continue;
    const int next = scrolledFirstLine(*key, f, h, n);
    // A line key that cannot move leaves the view alone; the page keys
    // always redraw it.
    if (next == f && (*key == Scroll::lineUp || *key == Scroll::lineDown)) continue;
    f = next;
    show();
  }
}

void showHelp() {
  // Level 0 counts as no game in progress, so at start-up the clock is neither saved nor set back.
  const bool inGame = game::level != 0;
  // The time of day is put back afterwards, so the time spent reading does not count against the
  // countdown.
  if (inGame) dialogSnapshot.timeOfDay = services::timeText();
  devices::GSAVE(dialogSnapshot.screen, -1);
  services::clearScreen();
  services::setScreenMode(services::kTextScreen);
  services::setTextWidth(80);

  if (const auto lines = readHelpLines()) {
    TextView view;
    view.top = 2;
    view.left = 2;
    view.bottom = 22;
    view.right = 79;
    view.frameStyle = 1;
    devices::MAKEATTR(1, 7, view.windowAttribute);
    devices::MAKEATTR(7, 1, view.textAttribute);
    runTextViewer(*lines, view);
  } else {
    devices::VPRINT("HELP FILE -> PELKAR.HLP   NOT FOUND....", 10, 20, 0, 0);
    game::beepIfSound();
    devices::WAITSEC(4);
    devices::KEYFLUSH();
  }
  // The keys pressed in the viewer, G included, are discarded before play resumes.
  devices::KEYFLUSH();

  services::setScreenMode(services::kGraphicsScreen);
  devices::GRESTORE(dialogSnapshot.screen, 0);
  if (inGame) services::setTimeOfDay(dialogSnapshot.timeOfDay);
}

}  // namespace screens
