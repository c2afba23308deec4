/*
 * Tests the recorder by writing lines and reading them back through parseScript: keys, host
 * instants, whole recordings, made-by and check lines, and damaged texts. sampleRecording gives
 * one fixed recording that two tests share. The round-trip tests compare what parseScript returns
 * with the values written. The damage test asks only that every refusal names a script line.
 */
#include "host/sim/recorder.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "host/pc/keys.hpp"
#include "host/sim/script.hpp"
#include "host/sim/script_words.hpp"

namespace host::sim {
namespace {

// The key a script's `key` line names comes back as the very key written.
TEST(Recorder, EveryKeyReadsBackAsItself) {
  // All 65,536 pairs of character and scan code. ASSERT leaves the test at the first pair that
  // fails, so one fault does not flood the output.
  for (int character = 0; character < 256; ++character) {
    for (int scan = 0; scan < 256; ++scan) {
      const Key key{static_cast<std::uint8_t>(character), static_cast<std::uint8_t>(scan)};
      const std::string line = "at 0 key " + keyWords(key);
      const Script s = parseScript(line, ".");
      ASSERT_EQ(s.actions.size(), 1u) << line;
      ASSERT_EQ(s.actions[0].key, key) << line;
    }
  }
  // Some pairs get words, such as "enter" for 13 and 28, or the character itself for '#' with scan
  // 4; others are written as two numbers.
  EXPECT_EQ(keyWords(Key{13, 28}), "enter");
  EXPECT_EQ(keyWords(Key{'#', 4}), "#");
  EXPECT_EQ(keyWords(Key{0xE0, 72}), "224 72");  // the grey up key, not the keypad's
}

TEST(Recorder, HostInstantsReadBackToTheNanosecond) {
  // Zero, one nanosecond, just under a millisecond, whole and mixed milliseconds, more than a day
  // and a trillion milliseconds must each come back exact.
  for (const Nanos t : {Nanos{0}, Nanos{1}, Nanos{999'999}, kMillisecond, 1234 * kMillisecond + 5,
                        Nanos{86'400'123'456'789}, 1'000'000'000'000 * kMillisecond}) {
    const std::string line = "at " + scriptTime(t) + " quit";
    EXPECT_EQ(parseScript(line, ".").actions.at(0).at, t) << line;
  }
  // Milliseconds with the rest as decimals and trailing zeros dropped: 1234 ms and 500,000 ns is
  // "1234.5", while 7 ms and 42 ns needs all six decimals.
  EXPECT_EQ(scriptTime(1234 * kMillisecond + 500'000), "1234.5");
  EXPECT_EQ(scriptTime(7 * kMillisecond + 42), "7.000042");
}

Recorder sampleRecording() {
  // A made-by line, a non-empty and an empty player's file, one check and eight inputs.
  Recorder r(TimeOfDay{21, 5, 9, 70},
             {{"PELKAR.HSC", std::string("WIN,291,2\r\n")}, {"PELKAR.SLW", std::string()}},
             MadeBy{"0.1", 1, 0x3fa2c1b0});
  r.add(109'850'803, Input::pointer(136, 74));
  r.add(5'415'998'234, Input::typed(Key{'n', 49}));
  r.addCheck({5'415'998'234, 1, CheckKind::LevelStart, 0x858c74fd09ed6a28});
  // A press and a release at one instant must both stay, in the order added.
  r.add(6'755'824'343, Input::buttonChange(0, true));
  r.add(6'755'824'343, Input::buttonChange(0, false));
  r.add(7'000'000'000, Input::buttonChange(1, true));
  r.add(7'100'000'001, Input::buttonChange(1, false));
  r.add(8'000'000'000, Input::typed(Key{0xE0, 80}));
  r.add(9'000'000'000, Input::close());
  return r;
}

TEST(Recorder, ARecordingReadsBackAsWhatReachedTheMachine) {
  const Script s = parseScript(sampleRecording().text(), ".");
  EXPECT_EQ(s.start.hours, 21);
  EXPECT_EQ(s.start.hundredths, 70);
  ASSERT_EQ(s.files.size(), 2u);
  EXPECT_EQ(s.files[0].name, "PELKAR.HSC");
  EXPECT_EQ(s.files[0].bytes, std::string("WIN,291,2\r\n"));
  EXPECT_EQ(s.files[1].bytes, std::string());
  // Eight inputs give eight actions; the check line is not counted among them.
  ASSERT_EQ(s.actions.size(), 8u);
  EXPECT_EQ(s.actions[0].kind, ActionKind::Mouse);
  EXPECT_EQ(s.actions[0].at, 109'850'803);
  EXPECT_EQ(s.actions[0].x, 136);
  EXPECT_EQ(s.actions[1].key, (Key{'n', 49}));
  EXPECT_EQ(s.actions[2].kind, ActionKind::Press);
  EXPECT_EQ(s.actions[3].kind, ActionKind::Release);
  EXPECT_EQ(s.actions[3].at, 6'755'824'343);
  EXPECT_EQ(s.actions[4].button, 1);
  EXPECT_EQ(s.actions[5].at, 7'100'000'001);
  EXPECT_EQ(s.actions[6].key, (Key{0xE0, 80}));
  EXPECT_EQ(s.actions[7].kind, ActionKind::Quit);
}

// Every input the writer writes, at instants with and without decimals,
// reads back as the very input written; the end and the header too.
TEST(Recorder, EveryInputItWritesReadsBackAsItself) {
  // Every named key, every character that has a key, odd code pairs, extreme pointer positions,
  // each change of three buttons, and a close.
  std::vector<Input> inputs;
  for (const auto& named : namedKeys()) inputs.push_back(Input::typed(named.key));
  for (int c = 0; c < 256; ++c) {
    if (const auto key = keyForCharacter(static_cast<unsigned char>(c))) {
      inputs.push_back(Input::typed(*key));
    }
  }
  // Pairs at the edges of the byte range, the E0 prefix, and pairs that only numbers can write.
  for (const Key codes : {Key{0, 0}, Key{0xE0, 72}, Key{'a', 0}, Key{'#', 99}, Key{255, 255}}) {
    inputs.push_back(Input::typed(codes));
  }
  const std::pair<int, int> moves[] = {{0, 0}, {639, 199}, {-32768, 32767}, {32767, -32768}};
  for (const auto& [x, y] : moves) inputs.push_back(Input::pointer(x, y));
  for (int button = 0; button < 3; ++button) {
    inputs.push_back(Input::buttonChange(button, true));
    inputs.push_back(Input::buttonChange(button, false));
  }
  inputs.push_back(Input::close());
  // Instants in time order, whole milliseconds and every number of decimals.
  const Nanos steps[] = {0, 1, 10, 100, 1'000, 10'000, 100'000, kMillisecond, 123'456'789};
  std::vector<Nanos> instants;
  Nanos at = 0;
  // Cycling through the steps: i = 0 gives 0, 1 gives 1, 2 gives 11, 3 gives 111, so every number
  // of decimals appears. A step of 0 after every ninth input gives two inputs the same instant.
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    at += steps[i % std::size(steps)];
    instants.push_back(at);
  }
  // A zero byte, 0xff, a comma, a carriage return and a newline, which a text line could not hold
  // as they are. The length 5 keeps the leading zero byte from ending the string.
  const std::vector<StartFile> files = {{"PELKAR.HSC", std::string("\0\xff,\r\n", 5)},
                                        {"PELKAR.SLW", std::nullopt}};
  Recorder recorder(TimeOfDay{0, 59, 7, 99}, files);
  for (std::size_t i = 0; i < inputs.size(); ++i) recorder.add(instants[i], inputs[i]);
  const Nanos end = at + 999'999;
  recorder.addEnd(end);
  // The final score is a comment, so it must add no action to the count checked below.
  recorder.addFinalScore(1234567, 12);

  const Script s = parseScript(recorder.text(), ".");
  // The text reads as a recording even without a made-by line.
  EXPECT_TRUE(s.recording);
  EXPECT_EQ(s.start.hours, 0);
  EXPECT_EQ(s.start.minutes, 59);
  EXPECT_EQ(s.start.seconds, 7);
  EXPECT_EQ(s.start.hundredths, 99);
  ASSERT_EQ(s.files.size(), files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    EXPECT_EQ(s.files[i].name, files[i].name);
    EXPECT_EQ(s.files[i].bytes, files[i].bytes);
  }
  ASSERT_EQ(s.actions.size(), inputs.size());
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    // The words are rebuilt only to name a failing input in its message.
    const std::string line = inputWords(inputAction(instants[i], inputs[i]));
    EXPECT_EQ(s.actions[i].at, instants[i]) << line;
    EXPECT_EQ(actionInput(s.actions[i]), inputs[i]) << line;
  }
  EXPECT_EQ(s.end, end);
  // The close was added last, so it is closed at the last instant.
  EXPECT_EQ(s.closedAt, instants.back());
}

// Each word of the actions and buttons names what it is written for, and
// nothing else names it.
TEST(Recorder, ActionAndButtonWordsNameWhatTheyAreWrittenFor) {
  // Counts on the kinds running from 0 to Quit with no gaps.
  for (int kind = 0; kind <= static_cast<int>(ActionKind::Quit); ++kind) {
    const auto k = static_cast<ActionKind>(kind);
    EXPECT_EQ(actionNamed(actionWord(k)), k) << actionWord(k);
  }
  for (int button = 0; button < 3; ++button) EXPECT_EQ(buttonNamed(buttonWord(button)), button);
  // Neighbouring words and the empty word must name no action.
  for (const char* other : {"type", "end", "at", "Key", "left", "1", ""}) {
    EXPECT_FALSE(actionNamed(other)) << other;
  }
  EXPECT_FALSE(buttonNamed("left"));
  EXPECT_FALSE(buttonNamed("1"));
}

// What made a recording and its checks, at every kind, level and digest,
// read back as what was written; and the last check and whether a
// recording names what made it are found in its text.
TEST(Recorder, WhatMadeItAndItsChecksReadBackAsThemselves) {
  // A version with unusual punctuation and the largest nine-digit rules number.
  const MadeBy madeBy{"0.1+git~2_a-b", 999'999'999, 0x3fa2c1b0};
  // Zeros, an instant past a whole second, the largest level and the all-ones digest.
  const Check checks[] = {
      {0, 0, CheckKind::LevelStart, 0},
      {4'560'039'830, 1, CheckKind::LevelStart, 0x858c74fd09ed6a28},
      {24 * kSecond + 1, 12, CheckKind::LevelEnd, 0x00000000000000ff},
      {kLatest, kMostLevel, CheckKind::GameOver, ~std::uint64_t{0}},
  };
  Recorder recorder(TimeOfDay{12, 0, 0, 0}, {{"PELKAR.SLW", std::nullopt}}, madeBy);
  // The header alone has no check, and its made-by line is not taken for one.
  EXPECT_FALSE(lastCheck(recorder.text()));
  for (const Check& check : checks) {
    recorder.add(check.at, Input::typed(Key{'n', 49}));
    recorder.addCheck(check);
    const auto last = lastCheck(recorder.text());
    ASSERT_TRUE(last) << recorder.text();
    EXPECT_TRUE(last->sameAs(check)) << checkLine(check);
  }
  const std::string& text = recorder.text();
  EXPECT_NE(text.find(std::string(kRecordingNote) + "made-by 0.1+git~2_a-b rules 999999999 data "
                                                    "3fa2c1b0\nstart 12:00:00.00\n"),
            std::string::npos)
      << text;
  // 4,560,039,830 ns is 4560 ms and 39,830 ns, so "4560.03983" with its trailing zero dropped.
  EXPECT_NE(text.find("\ncheck 4560.03983 level 1 start 858c74fd09ed6a28\n"), std::string::npos);
  // kLatest writes as a trillion milliseconds and kMostLevel as 32767.
  EXPECT_NE(text.find("\ncheck 1000000000000 level 32767 over ffffffffffffffff\n"),
            std::string::npos);

  const Script s = parseScript(text, ".");
  EXPECT_EQ(s.madeBy, madeBy);
  ASSERT_EQ(s.checks.size(), std::size(checks));
  for (std::size_t i = 0; i < std::size(checks); ++i) {
    EXPECT_TRUE(s.checks[i].sameAs(checks[i])) << checkLine(checks[i]);
    const auto back = checkOf(checkLine(checks[i]));
    ASSERT_TRUE(back) << checkLine(checks[i]);
    EXPECT_TRUE(back->sameAs(checks[i])) << checkLine(checks[i]);
  }
  EXPECT_EQ(madeByOf(madeByLine(madeBy)), madeBy);
  EXPECT_TRUE(namesWhatMadeIt(text));
  // A recorder given no made-by writes no made-by line.
  EXPECT_FALSE(namesWhatMadeIt(Recorder(TimeOfDay{}, {}).text()));
  // Lines the reader takes but the recorder never writes so are not taken back.
  for (const char* other :
       {"check  5 level 1 start 0123456789abcdef", "check 5 level 01 start 0123456789abcdef",
        "check 5.0 level 1 start 0123456789abcdef", "check 5 level 1 start 0123456789abcdef ",
        "made-by 0.1 rules 01 data 3fa2c1b0", "made-by 0.1 rules 1 data 3fa2c1b0 # a note"}) {
    // Each line differs from what checkLine or madeByLine writes by one detail: a double space, a
    // leading zero, a decimal, a trailing space or a comment.
    EXPECT_FALSE(checkOf(other)) << other;
    EXPECT_FALSE(madeByOf(other)) << other;
    EXPECT_NO_THROW(parseScript(other, ".")) << other;
  }
  // Each kind of check has a word and a code of its own.
  for (const CheckKind kind : {CheckKind::LevelStart, CheckKind::LevelEnd, CheckKind::GameOver}) {
    EXPECT_EQ(checkNamed(checkWord(kind)), kind);
    EXPECT_EQ(checkCoded(checkCode(kind)), kind);
  }
  EXPECT_FALSE(checkNamed("Start"));
  EXPECT_FALSE(checkCoded(3));
}

// Recordings travel between players: whatever is cut off or damaged, the
// reader either reads the script or names the line it cannot read.
TEST(Recorder, ACutOrDamagedRecordingIsRefusedByLine) {
  const std::string whole = sampleRecording().text();
  // A parse that succeeds passes. A ScriptError passes only when its message starts with "script
  // line "; any other exception escapes and fails the test.
  auto readOrRefuse = [](const std::string& text) {
    try {
      parseScript(text, ".");
    } catch (const ScriptError& error) {
      EXPECT_EQ(std::string(error.what()).rfind("script line ", 0), 0u) << error.what();
    }
  };
  // Every prefix, from the empty text to the whole.
  for (std::size_t cut = 0; cut <= whole.size(); ++cut) readOrRefuse(whole.substr(0, cut));
  // Every position is replaced in turn by each of eight bytes, so the reader runs eight times per
  // byte of the text.
  for (std::size_t at = 0; at < whole.size(); ++at) {
    for (const char damage : {'x', '9', '.', '-', ' ', '\n', '\0', '\xff'}) {
      std::string damaged = whole;
      damaged[at] = damage;
      readOrRefuse(damaged);
    }
  }
}

}  // namespace
}  // namespace host::sim
