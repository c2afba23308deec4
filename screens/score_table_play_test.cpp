// The top-five table at the end of a game and in the H view, played on the
// real program.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/support/screen_scripts.hpp"

namespace {

using namespace screens_scripts;

// The two-pipe game's score as text, as the file writes it.
const std::string kScore = std::to_string(kTwoPipeScore);
// The file's content when it holds no records: five default lines.
const std::string kDefaults =
    fiveLines(kDefaultLine, kDefaultLine, kDefaultLine, kDefaultLine, kDefaultLine);

// One record line from its three fields, with no padding of the initials.
std::string lineOf(const std::string& initials, int score, int level) {
  return initials + "," + std::to_string(score) + "," + std::to_string(level);
}

// With no file yet, the entry creates one. The initial J is padded with blanks to three
// characters, and the four other rows are defaults.
TEST(TopScoreEntry, FirstGameEverCreatesTheFileWithTheResultOnTop) {
  const auto dir = play::gameDirectory("first_game_ever");
  runOk(dir, kTwoPipeGame + at(kEntryAt, "key j") + at(kEntryAt + 500, "key enter") +
                 at(kEntryAt + 2000, "key x") + at(kEntryAt + 3000, "key n") +
                 at(kEntryAt + 4000, "key x") + "end 60000\n");
  EXPECT_EQ(
      play::readFile(dir / "PELKAR.HSC"),
      fiveLines("J  ," + kScore + ",1", kDefaultLine, kDefaultLine, kDefaultLine, kDefaultLine));
}

// The idle game's score is below 100, yet its end still writes a file of five default lines. Row 4
// of the text screen captured after n shows the program's name.
TEST(TopScoreEntry, ALowScoreCreatesTheFileButNeverEntersIt) {
  const auto dir = play::gameDirectory("low_score");
  // No table waits for a key: the play-again prompt takes the n at once.
  const play::Run run = runOk(dir, kIdleGame + at(kIdlePromptAt, "key n") +
                                       at(kIdlePromptAt + 1000, "text exit.txt") +
                                       at(kIdlePromptAt + 1100, "key x") + "end 60000\n");
  EXPECT_EQ(play::readFile(dir / "PELKAR.HSC"), kDefaults);
  EXPECT_NE(textRow(play::readFile(dir / "exit.txt"), 4).find("PELKARONDE"), std::string::npos);
  EXPECT_NE(run.output.find("program ended with status 0"), std::string::npos) << run.output;
}

// keys are script actions starting at kEntryAt; stored is the initials field as written, padded to
// three characters.
struct InitialsCase {
  const char* name;
  std::string keys;  // script actions from kEntryAt on, one a line
  std::string stored;
};

TEST(TopScoreEntry, InitialsAsTypedAndStored) {
  const std::vector<InitialsCase> cases = {
      {"enter_at_once", at(kEntryAt, "key enter"), "???"},
      {"j_then_enter", at(kEntryAt, "key j") + at(kEntryAt + 200, "key enter"), "J  "},
      // Ends at the third letter: no Enter is ever pressed.
      {"abc", at(kEntryAt, "type abc"), "ABC"},
      {"bracket_kept", at(kEntryAt, "key [") + at(kEntryAt + 200, "key enter"), "[  "},
      {"refused_keys_change_nothing",
       at(kEntryAt, "key 1") + at(kEntryAt + 100, "key space") +
           at(kEntryAt + 200, "key backspace") + at(kEntryAt + 300, "key esc") +
           at(kEntryAt + 400, "key up") + at(kEntryAt + 500, "type xy") +
           at(kEntryAt + 700, "key enter"),
       "XY "},
  };
  for (const InitialsCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto dir = play::gameDirectory(std::string("initials_") + c.name);
    // Each run ends 3000 ms after the entry begins, before any key the table would wait for.
    runOk(dir, kTwoPipeGame + c.keys + "end " + std::to_string(kEntryAt + 3000) + "\n");
    EXPECT_EQ(play::readFile(dir / "PELKAR.HSC"),
              fiveLines(c.stored + "," + kScore + ",1", kDefaultLine, kDefaultLine, kDefaultLine,
                        kDefaultLine));
  }
}

// Two letters without Enter leave the entry unfinished when the run ends. The file holds only
// defaults: it already has them while the initials are awaited.
TEST(TopScoreEntry, WithoutEnterTwoLettersWriteNothingYet) {
  const auto dir = play::gameDirectory("two_letters_wait");
  runOk(dir,
        kTwoPipeGame + at(kEntryAt, "type ab") + "end " + std::to_string(kEntryAt + 3000) + "\n");
  EXPECT_EQ(play::readFile(dir / "PELKAR.HSC"), kDefaults);
}

// Tones of 500 Hz from the entry on, as (length in music ticks) values.
std::vector<int> entryTones(const std::string& tones) {
  std::vector<int> lengths;
  std::istringstream in(tones);
  long startMs = 0;
  std::string frequency;
  int length = 0;
  while (in >> startMs >> frequency >> length) {
    if (startMs >= kEntryAt && frequency == "500") lengths.push_back(length);
  }
  return lengths;
}

// Six refused keys are pressed but only four give a tone. The list therefore holds four refusals
// and then the click of a, which is shorter than a refusal's tone.
TEST(TopScoreEntry, RefusedKeysSoundTheirToneEvenWithSoundOff) {
  const std::string keys = at(kEntryAt, "key 1") + at(kEntryAt + 100, "key space") +
                           at(kEntryAt + 200, "key esc") + at(kEntryAt + 300, "key backspace") +
                           at(kEntryAt + 400, "key f1") + at(kEntryAt + 500, "key left") +
                           at(kEntryAt + 600, "key a") + at(kEntryAt + 1000, "tones tones.txt");
  const auto on = play::gameDirectory("refusal_sound_on");
  runOk(on, kTwoPipeGame + keys);
  const std::vector<int> withSound = entryTones(play::readFile(on / "tones.txt"));
  ASSERT_EQ(withSound.size(), 5u);  // four refusals, then the click of the letter
  EXPECT_GT(withSound[0], withSound[4]);

  // S in play switches the sound off: the refusals still sound, the click not.
  const auto off = play::gameDirectory("refusal_sound_off");
  // The two-pipe moves are taken from 6000 ms on, after a start that answers n and presses s at
  // 5500 ms to switch the sound off.
  const std::string clicks = kTwoPipeGame.substr(kTwoPipeGame.find("at 6000"));
  runOk(off, "start 12:00:40.00\nat 0 key n\nat 5500 key s\n" + clicks + keys);
  const std::vector<int> withoutSound = entryTones(play::readFile(off / "tones.txt"));
  // With sound off only the four refusal tones remain, each as long as with sound on.
  EXPECT_EQ(withoutSound, std::vector<int>(4, withSound[0]));
}

struct TieCase {
  const char* name;
  std::string file;
  std::string expected;
};

// new_among_equals gives C, B, N among the three equal scores, as the order test's one tie among
// three does. all_equal reverses the five old rows, puts N on top and drops A.
TEST(TopScoreEntry, EqualScoresAreOrderedAsTheGameAlwaysDid) {
  const int s = kTwoPipeScore;
  const std::vector<TieCase> cases = {
      {"tie_on_fifth",
       fiveLines(lineOf("A", s + 400, 5), lineOf("B", s + 300, 4), lineOf("C", s + 200, 3),
                 lineOf("D", s + 100, 2), lineOf("E", s, 1)),
       fiveLines(lineOf("A", s + 400, 5), lineOf("B", s + 300, 4), lineOf("C", s + 200, 3),
                 lineOf("D", s + 100, 2), lineOf("N  ", s, 1))},
      {"new_among_equals",
       fiveLines(lineOf("A", s + 100, 5), lineOf("B", s, 4), lineOf("C", s, 3),
                 lineOf("D", s - 50, 2), lineOf("E", s - 50, 1)),
       fiveLines(lineOf("A", s + 100, 5), lineOf("C", s, 3), lineOf("B", s, 4), lineOf("N  ", s, 1),
                 lineOf("D", s - 50, 2))},
      {"all_equal",
       fiveLines(lineOf("A", s, 5), lineOf("B", s, 4), lineOf("C", s, 3), lineOf("D", s, 2),
                 lineOf("E", s, 1)),
       fiveLines(lineOf("N  ", s, 1), lineOf("E", s, 1), lineOf("D", s, 2), lineOf("C", s, 3),
                 lineOf("B", s, 4))},
      // Blanks after the initials are written, and dropped once read back.
      {"blanks_dropped_on_rewrite",
       fiveLines("J  ," + std::to_string(s + 100) + ",3", kDefaultLine, kDefaultLine, kDefaultLine,
                 kDefaultLine),
       fiveLines(lineOf("J", s + 100, 3), lineOf("N  ", s, 1), kDefaultLine, kDefaultLine,
                 kDefaultLine)},
  };
  for (const TieCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto dir = play::gameDirectory(std::string("ties_") + c.name);
    play::writeFile(dir / "PELKAR.HSC", c.file);
    // n is typed as the initial and Enter ends the entry, so the new row is N padded to three
    // characters.
    runOk(dir, kTwoPipeGame + at(kEntryAt, "key n") + at(kEntryAt + 200, "key enter") + "end " +
                   std::to_string(kEntryAt + 3000) + "\n");
    EXPECT_EQ(play::readFile(dir / "PELKAR.HSC"), c.expected);
  }
}

// Every old score is above the result, which therefore does not enter, and the complete file is
// not rewritten: it stays byte for byte.
TEST(TopScoreEntry, BelowTheFifthTheFileStaysAsItWas) {
  const auto dir = play::gameDirectory("below_fifth");
  const int s = kTwoPipeScore;
  const std::string file =
      fiveLines(lineOf("A", s + 5, 5), lineOf("B", s + 4, 4), lineOf("C", s + 3, 3),
                lineOf("D", s + 2, 2), lineOf("E", s + 1, 1));
  play::writeFile(dir / "PELKAR.HSC", file);
  // The play-again prompt comes straight after the tiles: n ends the game.
  const play::Run run = runOk(
      dir, kTwoPipeGame + at(kEntryAt, "key n") + at(kEntryAt + 1000, "key x") + "end 50000\n");
  EXPECT_EQ(play::readFile(dir / "PELKAR.HSC"), file);
  EXPECT_NE(run.output.find("program ended with status 0"), std::string::npos) << run.output;
}

}  // namespace
