/*
 * Tests the compact recording form from end to end. Recordings built with the Recorder or written
 * by hand are made compact, read back, and compared with their text byte for byte and with the
 * script that text parses to. Each round trip goes four ways: deflated here, inflated elsewhere,
 * left undeflated for a front end, and deflated again after that. Body lays out inflated bodies
 * stream by stream, so each rule of the layout and each limit of the reader can be broken alone
 * and its one-line ScriptError checked. A sweep then cuts and damages whole recordings, and any
 * refusal must stay one printable line.
 */
#include "host/sim/compact_recording.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "host/pc/keys.hpp"
#include "host/sim/recorder.hpp"
#include "host/sim/script.hpp"
#include "host/sim/script_words.hpp"

namespace host::sim {
namespace {

// Two readings of a script are the same: its actions, files and ending.
void expectSameScript(const Script& a, const Script& b, const std::string& what) {
  // Compares every field the reader fills, not only the text, so a compact form read through its
  // magic that yields equal text but a different script still fails; the start time is checked
  // part by part.
  EXPECT_EQ(a.recording, b.recording) << what;
  EXPECT_EQ(a.start.hours, b.start.hours) << what;
  EXPECT_EQ(a.start.minutes, b.start.minutes) << what;
  EXPECT_EQ(a.start.seconds, b.start.seconds) << what;
  EXPECT_EQ(a.start.hundredths, b.start.hundredths) << what;
  ASSERT_EQ(a.files.size(), b.files.size()) << what;
  for (std::size_t i = 0; i < a.files.size(); ++i) {
    EXPECT_EQ(a.files[i].name, b.files[i].name) << what;
    EXPECT_EQ(a.files[i].bytes, b.files[i].bytes) << what;
  }
  ASSERT_EQ(a.actions.size(), b.actions.size()) << what;
  for (std::size_t i = 0; i < a.actions.size(); ++i) {
    // All of an action's fields go into one expectation, so a mismatch reports the action's index
    // rather than which field differed.
    const Action &x = a.actions[i], &y = b.actions[i];
    EXPECT_TRUE(x.at == y.at && x.kind == y.kind && x.x == y.x && x.y == y.y && x.key == y.key &&
                x.button == y.button && x.line == y.line && x.output == y.output)
        << what << ": action " << i;
  }
  ASSERT_EQ(a.outputs.size(), b.outputs.size()) << what;
  for (std::size_t i = 0; i < a.outputs.size(); ++i) {
    EXPECT_EQ(a.outputs[i].file, b.outputs[i].file) << what;
    EXPECT_EQ(a.outputs[i].name, b.outputs[i].name) << what;
  }
  EXPECT_EQ(a.end, b.end) << what;
  EXPECT_EQ(a.madeBy, b.madeBy) << what;
  ASSERT_EQ(a.checks.size(), b.checks.size()) << what;
  for (std::size_t i = 0; i < a.checks.size(); ++i) {
    // Checks are compared with sameAs, plus the line each came from.
    EXPECT_TRUE(a.checks[i].sameAs(b.checks[i]) && a.checks[i].line == b.checks[i].line)
        << what << ": check " << i;
  }
  EXPECT_EQ(a.endingFrom, b.endingFrom) << what;
  EXPECT_EQ(a.closedAt, b.closedAt) << what;
  EXPECT_EQ(a.keepsTones, b.keepsTones) << what;
}

// The text comes back byte for byte, and reads as the same script.
void expectRoundTrip(const std::string& text, const std::string& what) {
  // Any ScriptError thrown by these calls escapes the helper and fails the test outright, not as a
  // single expectation.
  const std::string compact = compactRecording(text);
  EXPECT_TRUE(isCompactRecording(compact)) << what;
  EXPECT_TRUE(compactRecordingText(compact) == text) << what;
  // Its body as the page hands it over, inflated elsewhere.
  EXPECT_TRUE(inflatedRecordingText(compact.substr(0, kCompactHeadBytes),
                                    inflateRaw(compact.substr(kCompactHeadBytes), 1 << 30)) == text)
      << what;
  // Its body not deflated, for the page to deflate, reads as the text, and
  // so does it deflated.
  const std::string inflated = inflatedCompactRecording(text);
  // The first kCompactHeadBytes are the magic and the layout byte; the rest of the undeflated form
  // is the body exactly as it would inflate.
  EXPECT_TRUE(inflatedRecordingText(inflated.substr(0, kCompactHeadBytes),
                                    inflated.substr(kCompactHeadBytes)) == text)
      << what;
  EXPECT_TRUE(compactRecordingText(inflated.substr(0, kCompactHeadBytes) +
                                   deflateRaw(inflated.substr(kCompactHeadBytes))) == text)
      << what;
  // A compact form made of the compact form is the same.
  EXPECT_EQ(compactRecording(compact), compact) << what;
  // parseScript takes the compact bytes as a compact recording by their magic, so both readings
  // must give the same script.
  expectSameScript(parseScript(compact, "."), parseScript(text, "."), what);
}

// Every input the recorder writes, at instants of every resolution.
Recorder everyInput() {
  // Named keys, every character that has a key, raw code pairs, pointer extremes, each button
  // pressed and released, then a quit.
  std::vector<Input> inputs;
  for (const auto& named : namedKeys()) inputs.push_back(Input::typed(named.key));
  for (int c = 0; c < 256; ++c) {
    if (const auto key = keyForCharacter(static_cast<unsigned char>(c))) {
      inputs.push_back(Input::typed(*key));
    }
  }
  // Raw code pairs at the edges of a byte, both zero and both 255 among them.
  for (const Key codes : {Key{0, 0}, Key{0xE0, 72}, Key{'a', 0}, Key{'#', 99}, Key{255, 255}}) {
    inputs.push_back(Input::typed(codes));
  }
  // Pointer corners sit exactly at the range the reader allows; one step further is refused in the
  // refusal test below.
  const std::pair<int, int> moves[] = {{0, 0}, {639, 199}, {-32768, 32767}, {32767, -32768}};
  for (const auto& [x, y] : moves) inputs.push_back(Input::pointer(x, y));
  for (int button = 0; button < 3; ++button) {
    inputs.push_back(Input::buttonChange(button, true));
    inputs.push_back(Input::buttonChange(button, false));
  }
  inputs.push_back(Input::close());
  // Steps cycle through each power of ten of nanoseconds up to a millisecond, then one uneven
  // step, so times fall at every resolution the unit byte can choose, 10^0 to 10^6 ns.
  const Nanos steps[] = {0, 1, 10, 100, 1'000, 10'000, 100'000, kMillisecond, 123'456'789};
  Recorder recorder(TimeOfDay{0, 59, 7, 99},
                    {{"PELKAR.HSC", std::string("\0\xff,\r\n", 5)}, {"PELKAR.SLW", std::nullopt}});
  Nanos at = 0;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    at += steps[i % std::size(steps)];
    recorder.add(at, inputs[i]);
  }
  // The end lands 999999 ns after the last input, one nanosecond short of a further whole
  // millisecond.
  recorder.addEnd(at + 999'999);
  recorder.addFinalScore(1234567, 12);
  return recorder;
}

// A recording as the window writes one: whole milliseconds nowhere.
std::string windowGame() {
  // Times are uneven nanosecond counts; the two button changes share one instant, which gives a
  // time step of zero.
  Recorder recorder(TimeOfDay{21, 5, 9, 70},
                    {{"PELKAR.HSC", std::string("WIN,291,2\r\n")}, {"PELKAR.SLW", std::nullopt}});
  recorder.add(109'850'803, Input::pointer(136, 74));
  recorder.add(5'415'998'234, Input::typed(Key{'n', 49}));
  recorder.add(6'755'824'343, Input::buttonChange(0, true));
  recorder.add(6'755'824'343, Input::buttonChange(0, false));
  recorder.add(9'000'000'000, Input::close());
  recorder.addFinalScore(0, 1);
  return recorder.text();
}

// A game in the window as this format records it: what made it, and checks
// between the inputs.
std::string checkedGame() {
  // The same inputs as windowGame, plus a MadeBy and three checks, lines that only layout 2 holds;
  // the game-over check carries a digest of 0.
  Recorder recorder(TimeOfDay{21, 5, 9, 70},
                    {{"PELKAR.HSC", std::string("WIN,291,2\r\n")}, {"PELKAR.SLW", std::nullopt}},
                    MadeBy{"0.1", 1, 0x3fa2c1b0});
  recorder.add(109'850'803, Input::pointer(136, 74));
  recorder.add(5'415'998'234, Input::typed(Key{'n', 49}));
  // The first check falls on the same instant as the key before it; the next two fall between
  // inputs.
  recorder.addCheck({5'415'998'234, 1, CheckKind::LevelStart, 0x858c74fd09ed6a28});
  recorder.add(6'755'824'343, Input::buttonChange(0, true));
  recorder.add(6'755'824'343, Input::buttonChange(0, false));
  recorder.addCheck({8'123'456'789, 1, CheckKind::LevelEnd, 0x93e358f7b429bcb4});
  recorder.addCheck({8'200'000'000, 1, CheckKind::GameOver, 0});
  recorder.add(9'000'000'000, Input::close());
  recorder.addFinalScore(0, 1);
  return recorder.text();
}

// The first line of a recording in the current format, with its newline.
std::string header() {
  return formatLine(kRecordingVersion) + "\n";
}

// The version of a compact recording's layout.
int layoutOf(const std::string& compact) {
  // The byte right after the magic; at() throws std::out_of_range instead of reading past a string
  // that is too short.
  return static_cast<unsigned char>(compact.at(kCompactMagic.size()));
}

TEST(CompactRecording, EveryRecordingComesBackByteForByte) {
  // A Recorder built from a text cut just before its quit line goes on from there: a pointer at
  // (-5, 300), an end, and a negative final score.
  Recorder resumed(windowGame().substr(0, windowGame().find("at 9000000000 quit")));
  resumed.add(9'500'000'000, Input::pointer(-5, 300));
  resumed.addEnd(10'500'000'000);
  resumed.addFinalScore(-3, 0);
  // A whole recording taken back in, then given an end and a comment line.
  Recorder kept(windowGame());
  kept.addEnd(15 * kSecond);
  kept.addComment("entered the top-five table in row 2: a/. 550 level 4");
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"every input the recorder writes", everyInput().text()},
      {"a game in the window", windowGame()},
      {"a resumed game", resumed.text()},
      {"a kept game", kept.text()},
      {"only the header", Recorder(TimeOfDay{}, {}).text()},
      // Lines written by hand: kept as they are.
      {"lines of other words",
       header() +
           "start 01:02:03.04\nfile PELKAR.HSC 4A4b\nfile pelkar.slw -\n"
           "at +5 key a\nat 10 type hello\n  at 320 mouse 1 2  \nat 330 mouse 01 2\n"
           "at 331.000 press\nat 331 press right # pressed\nat 332 key 224  72\nat 333\tkey enter\n"
           "at 340 shot x.png\nat 340 shot x.png # a comment\nat 350 save PELKAR.HSC t.hsc\n"
           "at 351 video v.vid\nat 352 text t.txt\nat 353 tones t.tones\nat 354 state s.json\n"
           "at 355 click middle\n\n\t\n# \x1b[2J\xff\n# final score 007, level 1\n"
           "# final score -0, level 1\n# final score 5, level\nend 400.000\nat 360 quit\r\n"},
      {"no newline at the end", header() + "at 5 key a\nend 99.5"},
      {"a comment at the end without a newline", header() + "# the end"},
      {"the recorder's note twice, and cut", header() + std::string(kRecordingNote) +
                                                 std::string(kRecordingNote) +
                                                 std::string(kRecordingNote.substr(0, 40))},
      {"the first line not as the recorder writes it", " pelkaronde-recording 1\t\nat 0 quit\n"},
      {"the latest time", header() + "at 1000000000000 quit\nend 1000000000000\n"},
  };
  // SCOPED_TRACE names the case on any failure inside expectRoundTrip.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    expectRoundTrip(c.text, c.name);
  }
}

// What made a recording and its checks come back byte for byte, in the
// layout that holds them; a recording without them keeps the first layout,
// which every reader of compact recordings reads.
TEST(CompactRecording, ChecksAndWhatMadeItComeBackInTheLayoutThatHoldsThem) {
  const std::string game = checkedGame();
  const struct {
    const char* name;
    std::string text;
    // The layout expected when times are not in milliseconds: 2 when made-by or check lines are
    // written as the recorder writes them, 1 when they are spaced or numbered otherwise and so are
    // kept as raw bytes.
    int layout;
  } cases[] = {
      {"a game recorded with its checks", game, 2},
      {"a game recorded without", windowGame(), 1},
      {"a resumed game going on",
       game.substr(0, game.find("at 9000000000 quit")) +
           "at 9500 key y\ncheck 9600 level 1 start 0123456789abcdef\n",
       2},
      {"only what made it", header() + "made-by 0.1 rules 1 data 3fa2c1b0\n", 2},
      // Written otherwise than the recorder writes them: kept as they are.
      {"lines of other spacing and digits",
       header() + "made-by  0.1 rules 01 data 3fa2c1b0 # x\n"
                  "check 20.0 level 1 start 0123456789abcdef\ncheck 21  level 1 end "
                  "0123456789abcdef\n",
       1},
      {"a check before the input before it",
       header() + "at 50 key n\ncheck 20 level 1 start 0123456789abcdef\nat 60 key a\n"
                  "check 70 level 1 end 0123456789abcdef\n",
       2},
      {"checks at the latest instant",
       header() + "check 1000000000000 level 32767 over ffffffffffffffff\n", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    expectRoundTrip(c.text, c.name);
    // Layout 2 holds the times in milliseconds too, where they take less.
    const std::string compact = compactRecording(c.text);
    // The body begins with the flags varint, one byte for flags 0 or 1, so byte 1 is the time
    // unit. 7 means milliseconds, which only layout 2 holds, so it overrides the case's expected
    // layout.
    const bool inMilliseconds =
        inflateRaw(compact.substr(kCompactHeadBytes), kMostScriptBytes)[1] == '\x07';
    EXPECT_EQ(layoutOf(compact), inMilliseconds ? 2 : c.layout);
  }
}

// Recordings of random inputs at random instants, with comments of any bytes.
TEST(CompactRecording, RandomRecordingsComeBackByteForByte) {
  // A fixed seed makes every run replay the same 300 recordings.
  std::mt19937_64 random(20240611);
  // A value from 0 to n-1, taken by remainder.
  auto below = [&random](std::uint64_t n) { return random() % n; };
  for (int round = 0; round < 300; ++round) {
    std::vector<StartFile> files;
    if (below(2) == 0) {
      std::string bytes(below(64), '\0');
      for (char& b : bytes) b = static_cast<char>(below(256));
      files.push_back({"PELKAR.HSC", bytes});
    }
    // Half the time a second file, which is itself std::nullopt half the time and an empty string
    // otherwise.
    if (below(2) == 0)
      files.push_back(
          {"PELKAR.SLW", below(2) == 0 ? std::nullopt : std::optional<std::string>("")});
    Recorder recorder(TimeOfDay{static_cast<int>(below(24)), static_cast<int>(below(60)),
                                static_cast<int>(below(60)), static_cast<int>(below(100))},
                      files);
    Nanos at = 0;
    const int count = static_cast<int>(below(200));
    // Each step is 0, 1 or 2 of a scale from 1 ns to one hour, so zero steps and runs of equal
    // times are common, and hour-long steps make large varints.
    const Nanos scale[] = {1, 1000, kMillisecond, 13 * kMillisecond, kSecond, 3600 * kSecond};
    for (int i = 0; i < count; ++i) {
      at += static_cast<Nanos>(below(3)) * scale[below(std::size(scale))];
      switch (below(5)) {
        case 0:
          recorder.add(at, Input::typed(Key{static_cast<std::uint8_t>(below(256)),
                                            static_cast<std::uint8_t>(below(256))}));
          break;
        // Pointer moves take two of the five cases; x spans the whole 16-bit signed range and y
        // runs from -100 to 299.
        case 1:
        case 2:
          recorder.add(at, Input::pointer(static_cast<int>(below(65536)) - 32768,
                                          static_cast<int>(below(400)) - 100));
          break;
        case 3:
          recorder.add(at, Input::buttonChange(static_cast<int>(below(3)), below(2) == 0));
          break;
        default:
          recorder.add(at, Input::close());
      }
    }
    if (below(2) == 0) recorder.addEnd(at + static_cast<Nanos>(below(kSecond)));
    if (below(2) == 0) {
      recorder.addFinalScore(static_cast<long long>(below(1'000'000)), static_cast<int>(below(40)));
    }
    std::string comment(below(40), '\0');
    for (char& b : comment) b = static_cast<char>(below(256));
    // A comment line cannot hold a newline, so those bytes are dropped; every other byte, NUL and
    // 0xff included, stays.
    std::erase(comment, '\n');
    if (below(3) == 0) recorder.addComment(comment);
    std::string text = recorder.text();
    // About a quarter of the texts lose their last newline, which exercises the flag marking a
    // text that ends without one.
    if (below(4) == 0 && text.back() == '\n') text.pop_back();
    expectRoundTrip(text, "round " + std::to_string(round));
    // Stops at the first failing round, so one fault is reported once rather than in every round
    // after it.
    if (HasFailure()) break;
  }
}

TEST(CompactRecording, APlayScriptOrAWrongRecordingHasNoCompactForm) {
  const struct {
    const char* name;
    std::string text;
    std::string error;
  } cases[] = {
      {"a play script", "at 0 key a\nat 100 shot a.png\n",
       "a play script that is no recording (its first line is not 'pelkaronde-recording 2') has "
       "no compact form: only a recording of a game has"},
      {"nothing", "",
       "a play script that is no recording (its first line is not 'pelkaronde-recording 2') has "
       "no compact form: only a recording of a game has"},
      {"a wrong line", header() + "at 5 key a\nat x\x1b quit\n",
       "script line 3: at wants milliseconds from 0 to 1000000000000"},
      {"another version", "pelkaronde-recording 3\n",
       "script line 1: a recording of format version 3; this program reads version 2 and "
       "those before"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Only a ScriptError with exactly the expected message passes; a normal return fails through
    // ADD_FAILURE.
    try {
      compactRecording(c.text);
      ADD_FAILURE() << "made a compact form";
    } catch (const ScriptError& error) {
      EXPECT_EQ(std::string(error.what()), c.error);
    }
  }
}

// A long game's pointer moves, a move every 13 ms for ten minutes, take a
// few bytes each.
TEST(CompactRecording, PointerMovesTakeAFewBytesEach) {
  // One start file, given as std::nullopt.
  Recorder recorder(TimeOfDay{12, 0, 0, 0}, {{"PELKAR.HSC", std::nullopt}});
  std::mt19937 random(5);
  int x = 320, y = 100;
  // Ten minutes of moves, one every 13 ms: 600000 / 13 = 46153 moves.
  const int moves = 10 * 60 * 1000 / 13;
  for (int i = 0; i < moves; ++i) {
    // Steps of at most 6 and 4, clamped to 0..639 and 0..199, give small zigzag deltas that repeat
    // and deflate well.
    x = std::clamp(x + std::uniform_int_distribution<int>(-6, 6)(random), 0, 639);
    y = std::clamp(y + std::uniform_int_distribution<int>(-4, 4)(random), 0, 199);
    // Each instant gets 0 to 999 ns of jitter, so almost no time is a whole millisecond.
    recorder.add(Nanos{i} * 13 * kMillisecond + std::uniform_int_distribution<int>(0, 999)(random),
                 Input::pointer(x, y));
  }
  const std::string compact = compactRecording(recorder.text());
  // Under 5 bytes a move, so under 230765 bytes for 46153 moves; the text must also be more than
  // eight times the compact size.
  EXPECT_LT(compact.size(), static_cast<std::size_t>(moves) * 5);
  EXPECT_LT(compact.size() * 8, recorder.text().size());
}

// A compact recording's body, laid out by hand.
struct Body {
  // Fields follow the inflated body in order. Unit 6 means 10^6 ns, one millisecond a step, and
  // each string holds one stream's bytes exactly as written.
  std::uint64_t flags = 0;
  std::uint8_t unit = 6;
  std::string lines, times, moves, codes, numbers, bytes;
  std::string tail;  // after the streams

  // Seven bits a byte, low bits first, with the high bit set on every byte but the last: 300
  // becomes 0xAC then 0x02.
  static void varint(std::string& out, std::uint64_t n) {
    for (; n >= 0x80; n >>= 7) out += static_cast<char>((n & 0x7F) | 0x80);
    out += static_cast<char>(n);
  }
  // A line of the recording's format: the text begins as a recording.
  static Body recording() {
    Body b;
    // One line byte and the number 1 make the text begin as a recording, so each case fails on the
    // rule it breaks, not with 'it holds no recording'.
    b.lines += '\x02';
    varint(b.numbers, 1);
    return b;
  }
  std::string laidOut() const {
    std::string out;
    varint(out, flags);
    out += static_cast<char>(unit);
    // All six sizes come first and the streams follow in the same order; the reader uses the sizes
    // to find where each stream starts.
    for (const auto* s : {&lines, &times, &moves, &codes, &numbers, &bytes}) varint(out, s->size());
    for (const auto* s : {&lines, &times, &moves, &codes, &numbers, &bytes}) out += *s;
    return out + tail;
  }
  std::string compact(char version = '\x01') const {
    // The version byte defaults to layout 1; laterLayout passes 2.
    return std::string(kCompactMagic) + version + deflateRaw(laidOut());
  }
  // A recording's body changed, in the layout of made-by and check lines.
  static std::string laterLayout(void (*change)(Body&)) {
    Body b = recording();
    change(b);
    return b.compact('\x02');
  }
};

// An at line's kind byte is 64 plus its action's code, so each action kind has its own line kind.
constexpr char kAt = 64;  // the kind of an `at` line, before the action's code
const char kQuit = static_cast<char>(kAt + actionCode(ActionKind::Quit));
const char kMouse = static_cast<char>(kAt + actionCode(ActionKind::Mouse));
const char kPress = static_cast<char>(kAt + actionCode(ActionKind::Press));
// Kinds that only layout 2 knows; in layout 1, kind 9 is refused as unknown.
constexpr char kMadeBy = 8, kCheck = 9;  // the kinds of made-by and check lines

// A layout 1 compact recording whose body starts as a recording and is then changed by the case.
std::string withBody(void (*change)(Body&)) {
  Body b = Body::recording();
  change(b);
  return b.compact();
}

TEST(CompactRecording, RefusesWhatBreaksItsLayoutOrLimitsInOneLine) {
  // A well-formed compact recording that the first cases cut, retag or extend.
  const std::string good = compactRecording(windowGame());
  const std::string latest = std::to_string(kLatestMillisecond);
  // Among the bodies built by hand: 00 06 7f is flags 0, unit 6 and a first stream size of 127,
  // with the other five sizes missing; 00 06 64 followed by five zeros gives the lines stream 100
  // bytes that the body lacks; a first DEFLATE byte of 0xff selects the reserved block type.
  const struct {
    const char* name;
    std::string compact;
    std::string error;
  } cases[] = {
      {"the magic cut", good.substr(0, 3), "it does not begin as one"},
      {"a wrong magic", "\x89PKX" + good.substr(4), "it does not begin as one"},
      {"a later version", Body::recording().compact('\x03'),
       "its layout is of version 3; this program reads version 2 and those before"},
      {"only the head", good.substr(0, kCompactHeadBytes), "its body ends early (cut short?)"},
      {"cut in its body", good.substr(0, good.size() / 2), "its body ends early (cut short?)"},
      {"bytes after its body", good + "x", "bytes follow its body's end"},
      {"no DEFLATE", good.substr(0, kCompactHeadBytes) + "\xff\xff\xff\xff",
       "its body is no DEFLATE stream (invalid block type)"},
      {"a body inflating past the limit",
       std::string(kCompactMagic) + '\x01' + deflateRaw(std::string(kMostScriptBytes + 1, '\0')),
       "its body inflates past 32 MiB"},
      {"its stream sizes cut short",
       std::string(kCompactMagic) + '\x01' + deflateRaw(std::string("\x00\x06\x7f", 3)),
       "its stream sizes end early"},
      {"streams longer than the body",
       std::string(kCompactMagic) + '\x01' + deflateRaw(std::string("\x00\x06\x64\0\0\0\0\0", 8)),
       "its streams run past its body's end"},
      {"bytes after the streams", withBody([](Body& b) { b.tail = "x"; }),
       "bytes follow its streams"},
      {"unknown flags", withBody([](Body& b) { b.flags = 2; }), "its body has unknown flags"},
      {"a time unit beyond 1 ms", withBody([](Body& b) { b.unit = 8; }),
       "its times are in no unit it knows"},
      {"times in milliseconds in layout 1", withBody([](Body& b) { b.unit = 7; }),
       "its times are in no unit it knows"},
      {"in milliseconds, nanoseconds past the millisecond", Body::laterLayout([](Body& b) {
         // Nanoseconds past the millisecond must stay below 1000000; exactly 1000000 is refused.
         b.unit = 7;
         b.lines += kQuit;
         Body::varint(b.times, 5);
         Body::varint(b.times, 1'000'000);
       }),
       "a time's nanoseconds past 1 ms"},
      {"in milliseconds, a time before the one before", Body::laterLayout([](Body& b) {
         // The first quit is at 5 ms and 500 ns; the second steps 0 ms and names 100 ns, which is
         // earlier than 5 ms and 500 ns, so the time goes back.
         b.unit = 7;
         b.lines += std::string(2, kQuit);
         Body::varint(b.times, 5);
         Body::varint(b.times, 500);
         Body::varint(b.times, 0);
         Body::varint(b.times, 100);
       }),
       "a time before the one it steps from"},
      {"in milliseconds, a step past the latest", Body::laterLayout([](Body& b) {
         // A single millisecond step of kLatestMillisecond + 1 is refused on its own.
         b.unit = 7;
         b.lines += kQuit;
         Body::varint(b.times, kLatestMillisecond + 1);
         Body::varint(b.times, 0);
       }),
       "a time past the latest a script may name (" + latest + " ms)"},
      {"a time step past the latest", withBody([](Body& b) {
         // In the default unit of 1 ms, a step one past kLatestMillisecond.
         b.lines += kQuit;
         Body::varint(b.times, kLatestMillisecond + 1);
       }),
       "a time past the latest a script may name (" + latest + " ms)"},
      {"time steps adding up past the latest", withBody([](Body& b) {
         // Unit 0 is nanoseconds. Steps of kLatest - 10 and then 10 reach kLatest exactly, which
         // is allowed; the third line's step of 1 goes past it.
         b.unit = 0;
         b.lines += std::string(2, kQuit) + '\x06';
         Body::varint(b.times, kLatest - 10);
         Body::varint(b.times, 10);
         Body::varint(b.times, 1);
       }),
       "a time past the latest a script may name (" + latest + " ms)"},
      {"a number of more than 64 bits", withBody([](Body& b) {
         // Nine 0xff bytes carry 63 bits of value; the tenth byte's 2 lands on bit 64.
         b.lines += kQuit;
         b.times += std::string(9, '\xff') + '\x02';
       }),
       "a number in its times is too large"},
      {"more actions than a script may hold", withBody([](Body& b) {
         // kMostActions + 1 quits, each with a zero time step, so only their count breaks a limit.
         b.lines += std::string(kMostActions + 1, kQuit);
         b.times += std::string(kMostActions + 1, '\0');
       }),
       "more than 1000000 actions"},
      {"a file of the player's larger than the game reads", withBody([](Body& b) {
         // The name PELKAR.HSC is 10 bytes long; the count and bytes given for its contents both
         // exceed kMostStartFileBytes, and the message names that limit.
         b.lines += '\x05';
         Body::varint(b.numbers, 10);
         b.bytes += "PELKAR.HSC";
         Body::varint(b.numbers, kMostStartFileBytes + 2);
         b.bytes += std::string(kMostStartFileBytes + 1, 'x');
       }),
       "file PELKAR.HSC is larger than the game reads (1048576 bytes)"},
      {"a file's name that is none", withBody([](Body& b) {
         // A name holding a space is refused as no DOS name.
         b.lines += '\x05';
         Body::varint(b.numbers, 3);
         b.bytes += "a b";
         Body::varint(b.numbers, 0);
       }),
       "a file of the player's with no DOS name"},
      {"a text past the limit", withBody([](Body& b) {
         // Each kind 3 line is written out as the recorder's note, so this many notes pass
         // kMostScriptBytes while the body itself stays small.
         b.lines += std::string(kMostScriptBytes / kRecordingNote.size() + 1, '\x03');
       }),
       "its text is larger than 32 MiB"},
      {"a line of unknown kind", withBody([](Body& b) { b.lines += '\x09'; }),
       "a line of unknown kind 9"},
      {"an action of unknown code", withBody([](Body& b) { b.lines += '\xff'; }),
       "a line of unknown kind 255"},
      {"a button beyond the middle", withBody([](Body& b) {
         // Buttons are numbered 0 to 2; 3 is refused.
         b.lines += kPress;
         b.times += '\0';
         b.codes += '\x03';
       }),
       "a button of number 3"},
      {"the pointer beyond its range", withBody([](Body& b) {
         // Zigzag maps 2k to +k and 2k+1 to -(k+1). The first step takes x to 32767, and the
         // second, 2 or +1, takes it to 32768.
         b.lines += std::string(2, kMouse);
         b.times += std::string(2, '\0');
         Body::varint(b.moves, 2 * 32767);  // 32767
         Body::varint(b.moves, 0);
         Body::varint(b.moves, 2);  // 32768
         Body::varint(b.moves, 0);
       }),
       "the pointer moves beyond 32767"},
      {"the pointer's step beyond any", withBody([](Body& b) {
         // An all-ones zigzag varint is the most negative 64-bit step, and the reader refuses it
         // as a move beyond range.
         b.lines += kMouse;
         b.times += '\0';
         Body::varint(b.moves, ~std::uint64_t{0});
         Body::varint(b.moves, 0);
       }),
       "the pointer moves beyond 32767"},
      {"a stream ending early", withBody([](Body& b) { b.lines += kMouse; }),
       "its times end early"},
      {"bytes left over", withBody([](Body& b) { b.codes += "ab"; }),
       "2 bytes left over in its codes"},
      {"a line holding a newline", withBody([](Body& b) {
         // Kind 1 keeps a line's bytes as they are; a newline in them would split it into two
         // lines, so it is refused.
         b.lines += '\x01';
         Body::varint(b.numbers, 9);
         b.bytes += "a\nat 0 quit";
       }),
       "a line of it holds a newline"},
      {"a start that is no time of day", withBody([](Body& b) {
         // The hour byte is 24, one past the last hour of a day.
         b.lines += '\x04';
         b.codes += std::string("\x18\x00\x00\x00", 4);
       }),
       "its start is no time of day"},
      {"an empty last line without its newline", withBody([](Body& b) {
         // Flag 1 drops the last line's newline, and an empty last line with no newline would
         // leave no trace in the text.
         b.flags = 1;
         b.lines += '\x00';
       }),
       "its last line cannot go without a newline"},
      {"no recording", Body{}.compact(), "it holds no recording"},
      {"a check in the first layout", withBody([](Body& b) {
         // The same bytes as a layout 2 check, but in layout 1 kind 9 is unknown.
         b.lines += kCheck;
         b.times += '\0';
         b.numbers += '\x01';
         b.codes += '\0';
         b.bytes += std::string(8, '\0');
       }),
       "a line of unknown kind 9"},
      {"a check of unknown kind", Body::laterLayout([](Body& b) {
         // Code 3 in the codes stream is none of the check kinds.
         b.lines += kCheck;
         b.times += '\0';
         b.numbers += '\x01';
         b.codes += '\x03';
         b.bytes += std::string(8, '\0');
       }),
       "a check of unknown kind 3"},
      {"a check past the greatest level", Body::laterLayout([](Body& b) {
         // One level past kMostLevel; the message shows the number refused.
         b.lines += kCheck;
         b.times += '\0';
         Body::varint(b.numbers, kMostLevel + 1);
         b.codes += '\0';
         b.bytes += std::string(8, '\0');
       }),
       "a check of level 32768"},
      {"a check's digest cut short", Body::laterLayout([](Body& b) {
         // A check's digest takes 8 bytes; 7 leave the bytes stream short.
         b.lines += kCheck;
         b.times += '\0';
         b.numbers += '\x01';
         b.codes += '\0';
         b.bytes += std::string(7, '\0');
       }),
       "its bytes end early"},
      {"a check past the latest", Body::laterLayout([](Body& b) {
         // A check's time is held to the same latest bound as an input's.
         b.lines += kCheck;
         Body::varint(b.times, kLatestMillisecond + 1);
         b.numbers += '\x01';
         b.codes += '\0';
         b.bytes += std::string(8, '\0');
       }),
       "a time past the latest a script may name (" + latest + " ms)"},
      {"a made-by line naming no version", Body::laterLayout([](Body& b) {
         // Bytes that name no version are refused instead of being written into a made-by line.
         b.lines += kMadeBy;
         b.numbers += '\x05';
         b.bytes += "\x1b[2J";
         b.numbers += '\x01';
         b.bytes += std::string(4, '\0');
       }),
       "its made-by line names no version"},
      {"a made-by line holding a newline", Body::laterLayout([](Body& b) {
         // A newline in the version would split the made-by line, so it is refused with the same
         // message as for kind 1 lines.
         b.lines += kMadeBy;
         b.numbers += '\x05';
         b.bytes += "0.1\nx";
         b.numbers += '\x01';
         b.bytes += std::string(4, '\0');
       }),
       "a line of it holds a newline"},
      {"a rules' version past any", Body::laterLayout([](Body& b) {
         // A rules version of 1000000000 is past what the reader takes.
         b.lines += kMadeBy;
         b.numbers += '\x03';
         b.bytes += "0.1";
         Body::varint(b.numbers, 1'000'000'000);
         b.bytes += std::string(4, '\0');
       }),
       "its rules' version is too large"},
  };
  // Every refusal begins 'compact recording: '. parseScript must give the same message for
  // anything with the magic; the cases with a cut or wrong magic are checked through
  // compactRecordingText only.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string expected = "compact recording: " + c.error;
    try {
      compactRecordingText(c.compact);
      ADD_FAILURE() << "read";
    } catch (const ScriptError& error) {
      EXPECT_EQ(std::string(error.what()), expected);
    }
    // The script reader takes it as a compact recording by its magic.
    if (isCompactRecording(c.compact)) {
      try {
        parseScript(c.compact, ".");
        ADD_FAILURE() << "parsed";
      } catch (const ScriptError& error) {
        EXPECT_EQ(std::string(error.what()), expected);
      }
    }
  }
}

// Whatever is cut off or damaged of the compact form of `text`, or of its
// body before it is deflated, is read as a script or refused with one line
// of text.
void cutOrDamaged(const std::string& text) {
  // body is the inflated stream, so damage can be done before deflating as well as after.
  const std::string compact = compactRecording(text);
  const std::string body = inflateRaw(compact.substr(kCompactHeadBytes), kMostScriptBytes);
  // A successful read passes. A refusal must carry one of the two prefixes and no byte below space
  // or DEL, so it stays one printable line; bytes from 0x80 up are allowed.
  auto readOrRefuse = [](const std::string& bytes) {
    try {
      parseScript(bytes, ".");
    } catch (const ScriptError& error) {
      const std::string message = error.what();
      EXPECT_TRUE(message.starts_with("compact recording: ") || message.starts_with("script line "))
          << message;
      for (const char c : message) {
        ASSERT_TRUE(static_cast<unsigned char>(c) >= ' ' && c != 127) << message;
      }
    }
  };
  // Every prefix of the compact form, from empty to one byte short.
  for (std::size_t cut = 0; cut < compact.size(); ++cut) readOrRefuse(compact.substr(0, cut));
  const std::string head = compact.substr(0, kCompactHeadBytes);
  // Every prefix of the inflated body, deflated again, so the DEFLATE stream is whole but the
  // layout is cut.
  for (std::size_t cut = 0; cut < body.size(); ++cut) {
    readOrRefuse(head + deflateRaw(body.substr(0, cut)));
  }
  for (std::size_t at = 0; at < body.size(); ++at) {
    // Eight values written at each body position, among them zero, kAt (0x40), a byte with the
    // varint continuation bit, and all ones.
    for (const char damage : {'\0', '\x01', '\x05', '\x40', '\x4b', '\x7f', '\x80', '\xff'}) {
      std::string damaged = body;
      damaged[at] = damage;
      readOrRefuse(head + deflateRaw(damaged));
    }
  }
  // XOR with 0x5a on each deflated byte only; the head stays whole, so every damaged form gets
  // past the magic and into inflation.
  for (std::size_t at = kCompactHeadBytes; at < compact.size(); ++at) {
    std::string damaged = compact;
    damaged[at] = static_cast<char>(damaged[at] ^ 0x5a);
    readOrRefuse(damaged);
  }
}

// A recording with and without checks, cut and damaged everywhere.
TEST(CompactRecording, ACutOrDamagedOneIsReadOrRefusedInOneLine) {
  // One recording without checks and one with them.
  cutOrDamaged(windowGame());
  cutOrDamaged(checkedGame());
}

// Each kind of action has a code of its own in the compact form.
TEST(CompactRecording, EachActionHasACodeOfItsOwn) {
  // Kinds run from 0 to Quit; each code must lie below kActionCodes and map back to its own kind.
  for (int kind = 0; kind <= static_cast<int>(ActionKind::Quit); ++kind) {
    const auto k = static_cast<ActionKind>(kind);
    EXPECT_LT(actionCode(k), kActionCodes) << actionWord(k);
    EXPECT_EQ(actionCoded(actionCode(k)), k) << actionWord(k);
  }
  // The top code, kActionCodes - 1, decodes to no kind.
  EXPECT_FALSE(actionCoded(kActionCodes - 1));
}

}  // namespace
}  // namespace host::sim
