// The options menu, the pause, the quit and play-again prompts, and the
// snapshot that leaves the playfield and the countdown as they were.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/screen_scripts.hpp"

namespace {

using namespace screens_scripts;

// The moment in play, in the script's milliseconds, at which every dialog key in these tests is
// pressed.
constexpr int kKey = kCountdownKeyAt;

struct DialogCase {
  const char* name;
  std::string open;   // the key pressed in play
  std::string close;  // the key that closes the dialog
};

// Every dialog that returns to the game puts back exactly the screen it
// covered, and the countdown stands where it stood.
TEST(Dialogs, ThePlayfieldAndCountdownComeBackAsTheyWere) {
  // Each case pairs the key that opens a dialog with the key that closes it; lower and upper case
  // are both tried for the menu and the quit prompt.
  const std::vector<DialogCase> cases = {
      {"menu_R", "key o", "key R"},       {"menu_r", "key o", "key r"}, {"pause", "key p", "key x"},
      {"pause_arrow", "key P", "key up"}, {"table", "key h", "key x"},  {"help", "key i", "key g"},
      {"quit_n", "key q", "key n"},       {"quit_N", "key Q", "key N"}, {"boss", "key b", "key x"},
  };
  for (const DialogCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto dir = play::gameDirectory(std::string("dialog_") + c.name);
    // Closed after a minute; the clock then stands at the second it opened.
    const int closeAt = kKey + 60000;
    // The screen and state are taken just before the open key, 3 s into the dialog, and 800 ms
    // after the close key, which leaves the restore time to reach the screen.
    runOk(dir, kIdleGame + at(kKey, "video before.vid") + at(kKey, "state before.json") +
                   at(kKey, c.open) + at(kKey + 3000, "video open.vid") + at(closeAt, c.close) +
                   at(closeAt + 800, "video after.vid") + at(closeAt + 800, "state after.json"));
    const std::string before = play::readFile(dir / "before.json");
    const std::string after = play::readFile(dir / "after.json");
    // The open screen must differ, so the dialog really drew; the screen after it must match the
    // one before, byte for byte.
    EXPECT_NE(play::readFile(dir / "before.vid"), play::readFile(dir / "open.vid"));
    EXPECT_EQ(play::readFile(dir / "before.vid"), play::readFile(dir / "after.vid"));
    // A minute passed inside the dialog, yet the bar's fill is unchanged: the countdown did not
    // run while the dialog was open.
    EXPECT_EQ(play::number(before, "barFill"), play::number(after, "barFill"));
    EXPECT_EQ(play::number(after, "flowState"), 0);
    EXPECT_EQ(play::number(after, "mode"), 1);
  }
}

// Keys outside a dialog's own set must leave it untouched: the screen at +2000 and at +3000 must
// match, with the ignored keys sent 100 ms apart from +2100.
TEST(Dialogs, TheDialogStaysUntilItsOwnKey) {
  struct Case {
    const char* name;
    std::string open;
    std::string ignored;
  };
  // Keys outside each prompt's set do nothing; in the menu also Escape and Enter.
  const std::vector<Case> cases = {
      {"menu", "key o", "key esc\nat +100 key enter\nat +100 key x\nat +100 key y"},
      {"quit", "key q", "key esc\nat +100 key enter\nat +100 key x\nat +100 key r"},
      {"table", "key h", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto dir = play::gameDirectory(std::string("dialog_waits_") + c.name);
    std::string script = kIdleGame + at(kKey, c.open) + at(kKey + 2000, "video open.vid");
    // The table has no ignored keys listed, so its case only checks that time alone does not close
    // it.
    if (!c.ignored.empty()) script += at(kKey + 2100, c.ignored);
    script += at(kKey + 3000, "video later.vid");
    runOk(dir, script);
    EXPECT_EQ(play::readFile(dir / "open.vid"), play::readFile(dir / "later.vid"));
  }
}

// Every way of confirming a quit must end with status 0, save no score file, and show the same
// exit screen.
TEST(Dialogs, QuittingFromTheMenuOrThePromptShowsTheExitScreen) {
  const std::vector<DialogCase> cases = {
      {"menu_Q", "key o", "key Q"},
      {"menu_q", "key o", "key q"},
      {"prompt_y", "key q", "key y"},
      {"prompt_Y", "key Q", "key Y"},
  };
  std::string firstExitScreen;
  for (const DialogCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto dir = play::gameDirectory(std::string("quit_") + c.name);
    const play::Run run =
        runOk(dir, kIdleGame + at(kKey, c.open) + at(kKey + 2000, c.close) +
                       at(kKey + 3000, "text exit.txt") + at(kKey + 3100, "key x") + "end 20000\n");
    EXPECT_NE(run.output.find("program ended with status 0"), std::string::npos) << run.output;
    // Nothing is saved on the way out.
    EXPECT_FALSE(std::filesystem::exists(dir / "PELKAR.HSC"));
    const std::string exitScreen = play::readFile(dir / "exit.txt");
    // The first case's exit screen becomes the reference that every later case must equal.
    if (firstExitScreen.empty()) firstExitScreen = exitScreen;
    EXPECT_EQ(exitScreen, firstExitScreen);
  }
  // Text row 4 of the exit screen carries the game's name.
  EXPECT_NE(textRow(firstExitScreen, 4).find("PELKARONDE"), std::string::npos);
}

// S in the menu toggles the sound as in play; the menu is then redrawn exactly, and soundOff stays
// 1 after R leaves the menu.
TEST(Dialogs, SoundFromTheMenuActsAsInPlayAndTheMenuComesBack) {
  const auto dir = play::gameDirectory("menu_sound");
  runOk(dir, kIdleGame + at(kKey, "key o") + at(kKey + 1500, "video menu.vid") +
                 at(kKey + 1600, "key s") + at(kKey + 3500, "video again.vid") +
                 at(kKey + 3500, "state again.json") + at(kKey + 3600, "key r") +
                 at(kKey + 5000, "state after.json"));
  EXPECT_EQ(play::readFile(dir / "menu.vid"), play::readFile(dir / "again.vid"));
  EXPECT_EQ(play::number(play::readFile(dir / "again.json"), "soundOff"), 1);
  EXPECT_EQ(play::number(play::readFile(dir / "after.json"), "soundOff"), 1);
}

// Each sub-dialog opened from the menu must draw over it, and closing it must bring back the menu
// screen exactly.
TEST(Dialogs, PauseTableAndHelpFromTheMenuReturnToTheMenu) {
  const std::vector<DialogCase> cases = {
      {"pause", "key p", "key x"}, {"table", "key h", "key x"}, {"help", "key i", "key g"}};
  for (const DialogCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto dir = play::gameDirectory(std::string("menu_then_") + c.name);
    runOk(dir, kIdleGame + at(kKey, "key o") + at(kKey + 1500, "video menu.vid") +
                   at(kKey + 1600, c.open) + at(kKey + 3000, "video inside.vid") +
                   at(kKey + 3100, c.close) + at(kKey + 6000, "video again.vid"));
    EXPECT_NE(play::readFile(dir / "menu.vid"), play::readFile(dir / "inside.vid"));
    EXPECT_EQ(play::readFile(dir / "menu.vid"), play::readFile(dir / "again.vid"));
  }
}

TEST(PlayAgain, YesStartsLevelOneWithScoreZeroAfterASecond) {
  for (const char* yes : {"y", "Y"}) {
    SCOPED_TRACE(yes);
    const auto dir = play::gameDirectory(std::string("play_again_") + yes);
    // States are taken 100 ms before the prompt, 500 ms after the yes key and 4000 ms after it;
    // the level stays 0 at the first two and is 1 by the last.
    runOk(dir, kIdleGame + at(kIdlePromptAt - 100, "state over.json") +
                   at(kIdlePromptAt, std::string("key ") + yes) +
                   at(kIdlePromptAt + 500, "state cleared.json") +
                   at(kIdlePromptAt + 4000, "state again.json"));
    const std::string over = play::readFile(dir / "over.json");
    const std::string again = play::readFile(dir / "again.json");
    EXPECT_EQ(play::number(over, "level"), 0);  // reset before the question
    EXPECT_EQ(play::number(play::readFile(dir / "cleared.json"), "level"), 0);
    EXPECT_EQ(play::number(again, "level"), 1);
    EXPECT_EQ(play::number(again, "score"), 0);
    EXPECT_EQ(play::number(again, "flowState"), 0);
  }
}

TEST(PlayAgain, NoEndsTheProgramThroughTheExitScreen) {
  for (const char* no : {"n", "N"}) {
    SCOPED_TRACE(no);
    const auto dir = play::gameDirectory(std::string("play_again_no_") + no);
    // An x press at the prompt comes first, then n or N 100 ms later; the exit screen is captured
    // at +1000, and a further x ends the program with status 0 within "end 50000".
    const play::Run run = runOk(dir, kIdleGame + at(kIdlePromptAt, "key x") +
                                         at(kIdlePromptAt + 100, std::string("key ") + no) +
                                         at(kIdlePromptAt + 1000, "text exit.txt") +
                                         at(kIdlePromptAt + 1100, "key x") +
                                         at(kIdlePromptAt + 1500, "text end.txt") + "end 50000\n");
    EXPECT_NE(run.output.find("program ended with status 0"), std::string::npos) << run.output;
    // Both answers lead to the same exit screen, with the game's name on text row 4.
    EXPECT_NE(textRow(play::readFile(dir / "exit.txt"), 4).find("PELKARONDE"), std::string::npos);
  }
}

}  // namespace
