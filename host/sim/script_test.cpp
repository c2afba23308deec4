/*
 * Tests the script parser and the runner program built beside it. The parser tests give
 * parseScript literal texts and check the Script it builds: action times in nanoseconds, keys,
 * buttons, outputs, start files, made-by and check lines, and the byte where a recording's ending
 * begins. Refusals are compared word for word through refusal(), which turns a ScriptError into
 * its message. The runner tests write a script into a folder named after the test, run the program
 * from PELKARONDE_BINARY_DIR through std::system with its output streams sent to files, and then
 * compare those files and the exit status.
 */
#include "host/sim/script.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <sys/wait.h>

#include "host/pc/memory_image.hpp"

namespace host::sim {
namespace {

// A macro rather than a constant, so that it joins the string literals beside it, as in "...'"
// kNotPlain "\n". It is the tail of every refusal of an output or `dir` name.
#define kNotPlain                                                                                 \
  " is not a plain relative name (letters, digits, _ - + . and /, no part starting with a point " \
  "or a dash)"

// Relative times chain: each `+` counts from the previous line's last action, and for `type` that
// is its last key.
TEST(Script, ParsesCommandsAndRelativeTimes) {
  const auto s = parseScript(
      "# a comment\nstart 07:05:09.42\ndir game\nat 100 key #\nat +50 type hi  # two keys\n"
      "at +0 key f10\nat 300 key ctrl-c\nat 300 mouse 10 20\nat 400 click middle\n"
      "at 500 shot a.png\nend 600\n",
      "/scripts");
  EXPECT_EQ(s.start.hours, 7);
  EXPECT_EQ(s.start.hundredths, 42);
  // `dir game` resolves against the folder passed to parseScript, here /scripts.
  EXPECT_EQ(s.directory, std::filesystem::path("/scripts/game"));
  EXPECT_TRUE(s.directoryNamed);
  // Without a `dir` line the directory comes by default, and directoryNamed stays false.
  EXPECT_FALSE(parseScript("end 600\n", "/scripts").directoryNamed);
  // Eight actions: `key #`, the two typed keys, f10, ctrl-c, the mouse move, the click and the
  // shot. The start, dir and end lines add none.
  ASSERT_EQ(s.actions.size(), 8u);
  // A lone '#' where the key's word stands is taken as the key itself; after `type hi` it begins a
  // comment instead.
  EXPECT_EQ(s.actions[0].key, (Key{'#', 4}));
  // +50 counts from the first line's 100 ms, so the 'h' of `type hi` lands at 150 ms.
  EXPECT_EQ(s.actions[1].at, 150 * kMillisecond);
  EXPECT_EQ(s.actions[2].at, 210 * kMillisecond);  // typed keys are 60 ms apart
  EXPECT_EQ(s.actions[2].key, (Key{'i', 23}));
  EXPECT_EQ(s.actions[3].at, 210 * kMillisecond);  // +0 counts from the last typed key
  // f10 has no character, so its first code is 0.
  EXPECT_EQ(s.actions[3].key, (Key{0, 68}));
  EXPECT_EQ(s.actions[4].key, (Key{3, 46}));
  EXPECT_EQ(s.actions[6].button, 2);
  // No output folder was passed, so the shot's file goes into the script's folder.
  EXPECT_EQ(s.outputPath(s.actions[7]), std::filesystem::path("/scripts/a.png"));
  EXPECT_EQ(s.end, 600 * kMillisecond);
}

// Each text breaks one rule: an unknown key or command, a time that goes back, a start with no
// seconds, a non-numeric time, a mouse move with one coordinate, a shot with no file, an action
// after `end`, or a click that names left.
TEST(Script, RefusesWrongLines) {
  const char* wrong[] = {"at 100 key nosuchkey", "at 100 jump", "at 200 quit\nat 100 quit",
                         "start 7:00",           "at x quit",   "at 100 mouse 1",
                         "at 100 shot",          "fly 3",       "end 100\nat 200 quit",
                         "at 100 click left"};
  for (const char* text : wrong) {
    EXPECT_THROW(parseScript(text, "."), ScriptError) << text;
  }
}

// Parses with /scripts as the folder and returns the ScriptError's message, or "accepted" when the
// text parses. One comparison then shows both the line and the rule that failed.
std::string refusal(const std::string& text, const std::filesystem::path& outputs = {}) {
  try {
    parseScript(text, "/scripts", outputs);
  } catch (const ScriptError& error) {
    return error.what();
  }
  return "accepted";
}

// Times beyond the latest a script may name are refused by line, never wrapped.
TEST(Script, RefusesTimesOutOfRange) {
  // The limit is 10^12 ms. 9223372036854775807 is the largest signed 64-bit value. 18446744073710
  // ms times a million passes 2^64 ns, so a wrapping product would look small; it is refused
  // instead. 6e11 plus 4e11 reaches the limit exactly, so the third script line's +1 goes past it.
  // For `type ab` at 999999999999, the second key comes 60 ms later, beyond the limit. For `type
  // abc` at 100, the keys fall at 100, 160 and 220 ms, so a later line at 200 goes back in time.
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"end 9223372036854775807", "script line 1: end wants milliseconds from 0 to 1000000000000"},
      {"end 18446744073710", "script line 1: end wants milliseconds from 0 to 1000000000000"},
      {"end 1000000000001", "script line 1: end wants milliseconds from 0 to 1000000000000"},
      {"end -1", "script line 1: end wants milliseconds from 0 to 1000000000000"},
      {"at 99999999999999999999 quit",
       "script line 1: at wants milliseconds from 0 to 1000000000000"},
      {"at +-5 quit", "script line 1: at wants milliseconds from 0 to 1000000000000"},
      {"at 600000000000 quit\nat +400000000000 quit\nat +1 quit",
       "script line 3: at is later than 1000000000000 ms"},
      {"at 999999999999 type ab", "script line 1: type ends too late"},
      {"start -9:-9:-9.-9",
       "script line 1: start wants HH:MM:SS.hh from 00:00:00.00 to 23:59:59.99"},
      {"start 24:00:00.00",
       "script line 1: start wants HH:MM:SS.hh from 00:00:00.00 to 23:59:59.99"},
      {"start +1:00:00.00",
       "script line 1: start wants HH:MM:SS.hh from 00:00:00.00 to 23:59:59.99"},
      {"at 100 type abc\nend 200", "script line 2: end goes back in time"},
      {"at 100 type abc\nat 200 quit", "script line 2: at goes back in time"},
      {"end 200\nat 100 type abc", "script line 2: at after end"},
  };
  for (const auto& c : cases) EXPECT_EQ(refusal(c.text), c.error) << c.text;
  // The limits themselves are accepted: 23:59:59.99, and 10^12 ms for both an action and the end.
  const auto s = parseScript("start 23:59:59.99\nat 1000000000000 quit\nend 1000000000000", ".");
  // 10^12 ms is 10^18 ns, which is still below the signed 64-bit limit of about 9.22e18.
  EXPECT_EQ(s.actions[0].at, 1'000'000'000'000 * kMillisecond);
  EXPECT_EQ(s.end, 1'000'000'000'000 * kMillisecond);
}

// Times may carry up to six decimals of a millisecond, so they reach single nanoseconds.
TEST(Script, ParsesWhatRecordingsNeed) {
  const auto s = parseScript(
      "file PELKAR.HSC 41420d0a\nfile PELKAR.SLW -\nat 0.000001 key 224 72\n"
      "at 12.5 press\nat +0.25 release right\nat 13 save PELKAR.HSC out/table.hsc\n"
      "end 13.000001\n",
      "/scripts");
  // A `file` line's hex gives two digits per byte, so 41420d0a is four bytes. The '-' marks a file
  // that did not exist, and leaves bytes empty.
  ASSERT_EQ(s.files.size(), 2u);
  EXPECT_EQ(s.files[0].bytes, std::string("AB\r\n"));
  EXPECT_FALSE(s.files[1].bytes);
  ASSERT_EQ(s.actions.size(), 4u);
  // 0.000001 ms is one nanosecond, the finest a time can name.
  EXPECT_EQ(s.actions[0].at, 1);
  // Two numbers name a key's two codes directly; 224 is 0xE0.
  EXPECT_EQ(s.actions[0].key, (Key{0xE0, 72}));
  EXPECT_EQ(s.actions[1].kind, ActionKind::Press);
  EXPECT_EQ(s.actions[1].at, 12'500'000);
  // A press that names no button is the left one, button 0.
  EXPECT_EQ(s.actions[1].button, 0);
  EXPECT_EQ(s.actions[2].kind, ActionKind::Release);
  // +0.25 counts from the press at 12.5 ms, which gives 12.75 ms.
  EXPECT_EQ(s.actions[2].at, 12'750'000);
  EXPECT_EQ(s.actions[2].button, 1);
  // `save` keeps the game's file name in its Output and puts the path it writes in `file`.
  EXPECT_EQ(s.outputs.at(s.actions[3].output).name, "PELKAR.HSC");
  EXPECT_EQ(s.outputPath(s.actions[3]), std::filesystem::path("/scripts/out/table.hsc"));
  // 13.000001 ms is 13 ms plus one nanosecond.
  EXPECT_EQ(s.end, 13 * kMillisecond + 1);
}

// Seven decimals is one too many. "1." and ".5" lack digits on one side. A lone number after `key`
// is read as a key name, so it is refused as an unknown key. `press left` and `release 1` are
// refused because left is named by leaving the button out. An odd count of hex digits cannot make
// whole bytes. File names compare in any case, so pelkar.hsc repeats PELKAR.HSC.
TEST(Script, RefusesWrongRecordingLines) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"at 1.1234567 quit", "script line 1: at wants milliseconds from 0 to 1000000000000"},
      {"at 1. quit", "script line 1: at wants milliseconds from 0 to 1000000000000"},
      {"at .5 quit", "script line 1: at wants milliseconds from 0 to 1000000000000"},
      {"at 1.-5 quit", "script line 1: at wants milliseconds from 0 to 1000000000000"},
      {"end 1000000000000.000001", "script line 1: end wants milliseconds from 0 to 1000000000000"},
      {"at 0 key 256 1", "script line 1: key wants a name, a character, or two codes 0-255"},
      {"at 0 key 1 2 3", "script line 1: key wants a name, a character, or two codes 0-255"},
      {"at 0 key -1 5", "script line 1: key wants a name, a character, or two codes 0-255"},
      {"at 0 key 12", "script line 1: unknown key '12'"},
      {"at 0 press left", "script line 1: press takes right or middle"},
      {"at 0 release 1", "script line 1: release takes right or middle"},
      {"\nfile PELKAR.HSC 4",
       "script line 2: file wants its bytes as one word of hex digits, or -"},
      {"file PELKAR.HSC 4g", "script line 1: file wants its bytes as one word of hex digits, or -"},
      {"file PELKAR.HSC 41 42",
       "script line 1: file wants its bytes as one word of hex digits, or -"},
      {"file ../PELKAR.HSC -",
       "script line 1: file wants a DOS file name, then its bytes in hex or -"},
      {"file LONGERNAME.HSC -",
       "script line 1: file wants a DOS file name, then its bytes in hex or -"},
      {"file PELKAR.HSC -\nfile pelkar.hsc 41", "script line 2: file pelkar.hsc named twice"},
      // Only the player's files: the game's own data comes from its installation.
      {"file PELKAR.HLP 41",
       "script line 1: file PELKAR.HLP is none of the player's files "
       "(PELKAR.HSC, PELKAR.SLW)"},
      {"file PELKAR.SLW -\nfile pelkar.scr -",
       "script line 2: file pelkar.scr is none of the "
       "player's files (PELKAR.HSC, PELKAR.SLW)"},
      {"at 0 save PELKAR.HSC", "script line 1: save wants a DOS file name and a file"},
      {"at 0 save a/b out", "script line 1: save wants a DOS file name and a file"},
      {"at 0 save PELKAR.HSC ../out", "script line 1: output file '../out'" kNotPlain},
  };
  for (const auto& c : cases) EXPECT_EQ(refusal(c.text), c.error) << c.text;
}

// A recording's ending is what its writer adds as the game ends (the
// window's closing, the end, the final score): the lines after the last
// that holds anything else; what comes before is the game to go on with.
TEST(Script, FindsWhereARecordingsEndingBegins) {
  // The header holds a `file` line and a comment. It is never part of the ending, so every kept
  // prefix begins with it.
  const std::string header =
      "pelkaronde-recording 1\n# A recorded game\nstart 12:00:00.00\nfile PELKAR.SLW -\n";
  // When a quit has a key after it, that later line holds something, so the quit is not part of
  // the ending and closedAt stays empty. With two quits, closedAt is the first one. Without a
  // trailing newline, endingFrom is the text's size.
  const struct {
    const char* name;
    std::string rest;  // after the header
    std::string kept;  // what comes before the ending
    std::optional<Nanos> closedAt;
  } cases[] = {
      {"closed", "at 10 key n\nat 20.5 quit\n# final score 0, level 1\n", "at 10 key n\n",
       20'500'000},
      {"ended by itself", "at 10 key n\nend 30\n# final score 7, level 2\n", "at 10 key n\n", {}},
      {"cut short by a crash",
       "at 10 key n\nat 11 mouse 1 2\n",
       "at 10 key n\nat 11 mouse 1 2\n",
       {}},
      {"no input", "end 30\n# final score 0, level 0\n", "", {}},
      {"a quit before more input", "at 10 quit\nat 11 key n\n", "at 10 quit\nat 11 key n\n", {}},
      {"blanks and comments before the closing", "at 10 key n\n\n# a note\nat 12 quit\n \n",
       "at 10 key n\n", 12 * kMillisecond},
      {"closed twice", "at 10 key n\nat 12 quit\nat 13 quit\n", "at 10 key n\n", 12 * kMillisecond},
      {"no newline at the end", "at 10 key n", "at 10 key n", {}},
  };
  for (const auto& c : cases) {
    const std::string text = header + c.rest;
    const Script s = parseScript(text, ".");
    // endingFrom is a byte offset into the text, so the prefix up to it must be exactly the header
    // plus the kept lines.
    EXPECT_EQ(text.substr(0, s.endingFrom), header + c.kept) << c.name;
    EXPECT_EQ(s.closedAt, c.closedAt) << c.name;
  }
  // A plain play script ends so too.
  const std::string plain = "at 5 key a\nend 10\n";
  // A script with no recording header is split the same way: its ending begins at the first byte
  // of the `end` line.
  EXPECT_EQ(parseScript(plain, ".").endingFrom, plain.find("end"));
}

// A recording names what made it and carries checks of the machine; a
// recording of the first format and a play script carry neither, and are not
// checked.
TEST(Script, ReadsWhatMadeARecordingAndItsChecks) {
  // Leading spaces, runs of spaces and a trailing comment are all allowed on a `check` line.
  // 4560.03983 ms is 4,560,039,830 ns.
  const auto s = parseScript(
      "pelkaronde-recording 2\nmade-by 0.1+git~2 rules 7 data 3fa2c1b0\nstart 12:00:00.00\n"
      "at 300 key n\ncheck 4560.03983 level 1 start 858c74fd09ed6a28\nat 5000 key s\n"
      "  check 24666   level 1 end 93e358f7b429bcb4  # the level's end\n"
      "check 24666 level 12 over 0000000000000000\n",
      ".");
  EXPECT_TRUE(s.checked());
  EXPECT_EQ(s.madeBy, (MadeBy{"0.1+git~2", 7, 0x3fa2c1b0}));
  ASSERT_EQ(s.checks.size(), 3u);
  // sameAs leaves out `line`, so the expected checks are built without one.
  EXPECT_TRUE(s.checks[0].sameAs({4'560'039'830, 1, CheckKind::LevelStart, 0x858c74fd09ed6a28}));
  EXPECT_TRUE(
      s.checks[1].sameAs({24'666 * kMillisecond, 1, CheckKind::LevelEnd, 0x93e358f7b429bcb4}));
  EXPECT_TRUE(s.checks[2].sameAs({24'666 * kMillisecond, 12, CheckKind::GameOver, 0}));
  // Lines count from 1, with the header as the first. The indented check is the seventh line of
  // the text.
  EXPECT_EQ(s.checks[1].line, 7);
  // Checks are kept apart from actions, so only the two keys count as actions.
  EXPECT_EQ(s.actions.size(), 2u);
  // A first-format recording can hold neither made-by nor check lines, so it is never checked.
  EXPECT_FALSE(parseScript("pelkaronde-recording 1\nat 0 key n\n", ".").checked());
  EXPECT_FALSE(parseScript("at 0 key n\n", ".").checked());
  // A play script may carry checks of its own.
  EXPECT_TRUE(parseScript("check 5 level 1 start 0123456789abcdef\n", ".").checked());
}

// A made-by or check line that cannot be read is refused by its line, its
// bytes escaped.
TEST(Script, RefusesWrongMadeByAndCheckLines) {
  const std::string version =
      "script line 1: made-by wants a version: up to 32 letters, digits and . + ~ _ -";
  const std::string madeBy =
      "script line 1: made-by wants VERSION rules N data HEX, N from 0 to 999999999 and HEX 8 "
      "lowercase hex digits";
  const std::string check =
      "script line 1: check wants T level L, then start, end or over, then 16 lowercase hex "
      "digits (L from 0 to 32767)";
  // A version must be plain and at most kMostVersionBytes long, so "../x", a control byte and 33
  // digits all fail. The made-by form fails for a missing part, uppercase or seven hex digits,
  // rules outside 0 to 999999999, swapped words or extra words. A control byte inside the command
  // word makes the command unknown, and the message shows it escaped as \x1b. A check's time may
  // not be relative or negative. Its level runs from 0 to kMostLevel, and its digest is exactly 16
  // lowercase hex digits with nothing after them.
  const struct {
    std::string text;
    std::string error;
  } cases[] = {
      {"made-by", version},
      {"made-by ../x rules 1 data 3fa2c1b0", version},
      {"made-by 0.1\x1b[2J rules 1 data 3fa2c1b0", version},
      {"made-by " + std::string(33, '1') + " rules 1 data 3fa2c1b0", version},
      {"made-by 0.1", madeBy},
      {"made-by 0.1 rules 1 data 3FA2C1B0", madeBy},
      {"made-by 0.1 rules -1 data 3fa2c1b0", madeBy},
      {"made-by 0.1 rules 1000000000 data 3fa2c1b0", madeBy},
      {"made-by 0.1 rules 1 data 3fa2c1b", madeBy},
      {"made-by 0.1 data 3fa2c1b0 rules 1", madeBy},
      {"made-by 0.1 rules 1 data 3fa2c1b0 and more", madeBy},
      {"made-by 0.1 rules 1 data 3fa2c1b0\nmade-by 0.1 rules 1 data 3fa2c1b0",
       "script line 2: made-by named twice"},
      {"made-by\x1b[2J 0.1 rules 1 data 3fa2c1b0",
       "script line 1: unknown command 'made-by\\x1b[2J'"},
      {"check", "script line 1: check wants milliseconds from 0 to 1000000000000"},
      {"check -5 level 1 start 0123456789abcdef",
       "script line 1: check wants milliseconds from 0 to 1000000000000"},
      {"check +5 level 1 start 0123456789abcdef",
       "script line 1: check wants milliseconds from 0 to 1000000000000"},
      {"check 5", check},
      {"check 5 level 1 begin 0123456789abcdef", check},
      {"check 5 level 32768 start 0123456789abcdef", check},
      {"check 5 level -1 start 0123456789abcdef", check},
      {"check 5 level 1 start 0123456789abcde", check},
      {"check 5 level 1 start 0123456789abcdefa", check},
      {"check 5 level 1 start 0123456789abcdeg", check},
      {"check 5 stage 1 start 0123456789abcdef", check},
      {"check 5 level 1 start 0123456789abcdef\x07", check},
      {"check 10 level 1 start 0123456789abcdef\ncheck 9.999999 level 1 end 0123456789abcdef",
       "script line 2: check goes back in time"},
      {"pelkaronde-recording 1\ncheck 5 level 1 start 0123456789abcdef",
       "script line 2: a recording of format version 1 has no check lines"},
      {"pelkaronde-recording 1\nmade-by 0.1 rules 1 data 3fa2c1b0",
       "script line 2: a recording of format version 1 has no made-by lines"},
  };
  for (const auto& c : cases) EXPECT_EQ(refusal(c.text), c.error) << c.text;
}

// The checks after a game's last input belong to its recording's ending,
// unless the window's closing follows them: a game cut short there goes on
// from its last input, one closed goes on from its closing.
TEST(Script, FindsWhetherChecksBelongToARecordingsEnding) {
  // Format 2 with made-by, so check lines are allowed and the script is checked.
  const std::string header = "pelkaronde-recording 2\nmade-by 0.1 rules 1 data 3fa2c1b0\n";
  const std::string check = "check 15 level 1 start 0123456789abcdef\n";
  // A check with nothing after it belongs to the ending: a game cut short there goes on from its
  // last input. A quit after the check keeps the check in the game. A check after the quit is
  // itself ending, and closedAt stays at the quit. A script of checks only keeps nothing.
  const struct {
    const char* name;
    std::string rest;  // after the header
    std::string kept;  // what comes before the ending
    std::optional<Nanos> closedAt;
  } cases[] = {
      {"closed after a check", "at 10 key n\n" + check + "at 20.5 quit\n# final score 0, level 1\n",
       "at 10 key n\n" + check, 20'500'000},
      {"closed after a check and a comment", "at 10 key n\n" + check + "# a note\nat 20 quit\n",
       "at 10 key n\n" + check, 20 * kMillisecond},
      {"cut short after a check", "at 10 key n\n" + check, "at 10 key n\n", {}},
      {"ended by itself after a check", "at 10 key n\n" + check + "end 30\n", "at 10 key n\n", {}},
      {"a check between inputs",
       "at 10 key n\n" + check + "at 16 key a\n",
       "at 10 key n\n" + check + "at 16 key a\n",
       {}},
      {"a check after the closing", "at 10 key n\nat 12 quit\n" + check, "at 10 key n\n",
       12 * kMillisecond},
      {"only checks", check + check, "", {}},
  };
  for (const auto& c : cases) {
    const std::string text = header + c.rest;
    const Script s = parseScript(text, ".");
    // As above, the prefix up to endingFrom must be the header plus the kept lines.
    EXPECT_EQ(text.substr(0, s.endingFrom), header + c.kept) << c.name;
    EXPECT_EQ(s.closedAt, c.closedAt) << c.name;
  }
}

// The reader's work grows with a script's size and no faster: scripts made
// to be slow to read cost ten times the bytes looked at for ten times the
// size (a reader that looks again at what came before grows a hundredfold).
TEST(Script, ReadsInWorkLinearInItsSize) {
  // Each maker builds a script whose size grows in step with n. The cases pile up '#', blanks,
  // `file` lines or comments, which a careless reader might scan again.
  const struct {
    const char* name;
    std::string (*make)(int n);
  } cases[] = {
      {"blanks before many '#' of key lines",
       [](int n) {
         std::string text(200 * static_cast<std::size_t>(n), ' ');
         text += "file PELKAR.HSC -";
         for (int i = 0; i < 2 * n; ++i) text += " key #";
         return text + "\n";
       }},
      {"many '#' after blanks",
       [](int n) {
         std::string text;
         for (int i = 0; i < n; ++i) text += "at 0 key x" + std::string(30, ' ') + "#\n";
         return text;
       }},
      {"many file lines",
       [](int n) {
         std::string text;
         for (int i = 0; i < n; ++i) text += "file F" + std::to_string(i) + ".DAT -\n";
         return text;
       }},
      {"many comments and blank lines",
       [](int n) {
         std::string text;
         for (int i = 0; i < n; ++i) text += "   # a comment # and more\n\n\t\n";
         return text + "at 0 key y\n";
       }},
  };
  for (const auto& c : cases) {
    // scriptBytesLookedAt counts for this thread and only grows, so one parse's work is the
    // difference taken around it.
    std::uint64_t work[2] = {};
    for (int i = 0; i < 2; ++i) {
      // Sizes 100 and 1000: a linear reader costs about ten times as much, and a quadratic one
      // about a hundred times.
      const std::string text = c.make(i == 0 ? 100 : 1000);
      const std::uint64_t before = scriptBytesLookedAt();
      // Some of these scripts are refused part way. The bytes looked at before the refusal still
      // count, so they are measured all the same.
      try {
        parseScript(text, ".");
      } catch (const ScriptError&) {
      }
      work[i] = scriptBytesLookedAt() - before;
    }
    // A reader that counted nothing would meet the bound trivially, so the work must be positive.
    EXPECT_GT(work[0], 0u) << c.name;
    // 12 rather than 10 leaves room for fixed costs that do not scale with n.
    EXPECT_LE(work[1], 12 * work[0]) << c.name << ": " << work[0] << " then " << work[1];
  }
}

// Output files are plain names inside the script's folder, or the output
// folder given: nothing outside, nothing hidden, nothing absolute.
TEST(Script, KeepsOutputsInsideTheOutputFolder) {
  // Every action that writes a file goes through the same name check.
  for (const char* action : {"shot", "video", "text", "tones", "state", "save PELKAR.HSC"}) {
    const std::string a = action;
    // Each name breaks one rule: a parent step, an absolute path, a hidden part, a leading dash,
    // an empty part, a trailing slash, a './' part, a backslash or a space.
    for (const char* name :
         {"../outside.txt", "sub/../../outside.txt", "/tmp/outside.txt", ".bashrc", "-rf",
          "sub/--help", "sub/.ssh/authorized_keys", "a//b", "a/", "./a", "a\\b", "a b"}) {
      // The output folder /out is passed, yet the refusal is the same, since the check is on the
      // name and not on where it lands. The leading newline puts the action on the second script
      // line.
      EXPECT_EQ(refusal("\nat 0 " + a + " " + name, "/out"),
                "script line 2: output file '" + std::string(name) + "'" kNotPlain)
          << a << " " << name;
    }
  }
  // Parsed twice because outputPath needs both the Script and one of its actions. '+', '-' and '_'
  // are all plain.
  EXPECT_EQ(parseScript("at 0 text sub/page-1_b+c.txt", "/scripts")
                .outputPath(parseScript("at 0 text sub/page-1_b+c.txt", "/scripts").actions[0]),
            std::filesystem::path("/scripts/sub/page-1_b+c.txt"));
  // With an output folder given, the same name lands under it instead of the script's folder.
  const Script s = parseScript("at 0 text sub/page.txt", "/scripts", "/out");
  EXPECT_EQ(s.outputPath(s.actions[0]), std::filesystem::path("/out/sub/page.txt"));
}

// Each runner test works in a folder of its own, so that CTest may run them
// side by side.
std::filesystem::path testFolder() {
  // Uses gtest's current test, so this may only be called from inside a test body.
  return std::filesystem::path(PELKARONDE_BINARY_DIR) / "test-output" / "runner" /
         ::testing::UnitTest::GetInstance()->current_test_info()->name();
}

// Reads a whole file as bytes. A missing file reads as an empty string, so a comparison with the
// expected text fails plainly instead of throwing.
std::string slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The runner gives byte-identical outputs for the same script.
TEST(Runner, SameScriptGivesIdenticalFiles) {
  // Each run writes into its own subfolder, removed first so that files left from an earlier test
  // run cannot pass for new ones.
  const std::filesystem::path dir = testFolder();
  std::filesystem::create_directories(dir);
  {
    std::ofstream script(dir / "card.script");
    script << "at 1000 video card.vid\nat 1000 shot card.png\nat 1500 text card.txt\nend 2000\n";
  }
  // Run 0's three files, which run 1 must repeat byte for byte.
  std::string first[3];
  for (int run = 0; run < 2; ++run) {
    const std::filesystem::path outputs = dir / ("run" + std::to_string(run));
    std::filesystem::remove_all(outputs);
    const std::string command = std::string(PELKARONDE_BINARY_DIR) +
                                "/pelkaronde-script --output " + outputs.string() + " " +
                                (dir / "card.script").string() + " > " + (dir / "out.txt").string();
    // A nonzero status would fail here before any file is read.
    ASSERT_EQ(std::system(command.c_str()), 0);
    // The game has not begun a level yet.
    EXPECT_EQ(
        slurp(dir / "out.txt"),
        "final score: 0 level 0\nended: end at 2000 ms\noutputs in: " + outputs.string() + "\n");
    // The video dump has a fixed size and known leading bytes, and the text page is 4000 bytes.
    // The picture's size depends on its encoding, so it is only checked to be more than trivial.
    const std::string files[3] = {slurp(outputs / "card.vid"), slurp(outputs / "card.png"),
                                  slurp(outputs / "card.txt")};
    EXPECT_EQ(files[0].size(), kVideoImageFileBytes);
    EXPECT_EQ(files[0].substr(0, 7), std::string("\xFD\x00\xB8\x00\x00\x00\x40", 7));
    EXPECT_EQ(files[2].size(), 4000u);
    EXPECT_GT(files[1].size(), 100u);
    for (int i = 0; i < 3; ++i) {
      // Run 0 keeps its files; run 1 compares against them.
      if (run == 0) {
        first[i] = files[i];
      } else {
        EXPECT_EQ(first[i], files[i]) << i;
      }
    }
  }
}

// Lines out of range end the runner with status 2 and the line's message.
TEST(Runner, RefusesOutOfRangeScriptsWithStatus2) {
  const std::filesystem::path dir = testFolder();
  std::filesystem::create_directories(dir);
  // If a refused name were written, outside.txt would land in the parent of the test folder. It is
  // removed first so the last check sees only this run.
  std::filesystem::remove(dir.parent_path() / "outside.txt");
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"end 18446744073710\n", "script line 1: end wants milliseconds from 0 to 1000000000000\n"},
      {"at 0 text ../outside.txt\n", "script line 1: output file '../outside.txt'" kNotPlain "\n"},
      // The game writes its table into the game directory: a script must not
      // point it at the player's folder or anywhere else outside its own.
      {"dir /tmp\nat 0 text outside.txt\n", "script line 1: dir '/tmp'" kNotPlain "\n"},
      {"dir game/../..\nat 0 text outside.txt\n", "script line 1: dir 'game/../..'" kNotPlain "\n"},
  };
  // Each case overwrites range.script and the two capture files, so each comparison sees only its
  // own case.
  for (const auto& c : cases) {
    {
      std::ofstream script(dir / "range.script");
      script << c.text;
    }
    const std::string command = std::string(PELKARONDE_BINARY_DIR) + "/pelkaronde-script " +
                                (dir / "range.script").string() + " > " +
                                (dir / "out.txt").string() + " 2> " + (dir / "err.txt").string();
    // std::system returns a wait status, so WIFEXITED and WEXITSTATUS from sys/wait.h read the
    // exit code.
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2) << c.text;
    EXPECT_EQ(slurp(dir / "err.txt"), c.error);
    // Nothing reaches stdout: the refusal comes before the game runs.
    EXPECT_EQ(slurp(dir / "out.txt"), "");
  }
  // None of the refused names wrote anything outside the test folder.
  EXPECT_FALSE(std::filesystem::exists(dir.parent_path() / "outside.txt"));
}

// --output names the folder that takes the outputs.
TEST(Runner, WritesOutputsIntoTheFolderNamed) {
  const std::filesystem::path dir = testFolder();
  const std::filesystem::path outputs = dir / "outputs";
  std::filesystem::remove_all(outputs);
  std::filesystem::create_directories(outputs);
  {
    std::ofstream script(dir / "page.script");
    script << "at 100 text page.txt\n";
  }
  // page.txt is removed from the script's folder first, so its absence afterwards shows that
  // --output took effect, and is not left over from an earlier run.
  std::filesystem::remove(dir / "page.txt");
  const std::string command = std::string(PELKARONDE_BINARY_DIR) + "/pelkaronde-script --output " +
                              outputs.string() + " " + (dir / "page.script").string() + " > " +
                              (dir / "out.txt").string();
  ASSERT_EQ(std::system(command.c_str()), 0);
  // The page was written in full under the named folder.
  EXPECT_EQ(slurp(outputs / "page.txt").size(), 4000u);
  EXPECT_FALSE(std::filesystem::exists(dir / "page.txt"));
}

TEST(Runner, ReportsScriptErrorsAndEnds) {
  const std::filesystem::path dir = testFolder();
  std::filesystem::create_directories(dir);
  {
    std::ofstream script(dir / "bad.script");
    script << "at 10 key nope\n";
  }
  const std::string command = std::string(PELKARONDE_BINARY_DIR) + "/pelkaronde-script " +
                              (dir / "bad.script").string() + " 2> " + (dir / "err.txt").string();
  // Only a nonzero status is required here; the exact status 2 is checked by the out-of-range
  // test.
  EXPECT_NE(std::system(command.c_str()), 0);
  // The message names the line and echoes the unknown key as the script wrote it.
  EXPECT_EQ(slurp(dir / "err.txt"), "script line 1: unknown key 'nope'\n");
}

}  // namespace
}  // namespace host::sim
