#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "host/pc/speaker.hpp"
#include "services/music.hpp"
#include "services/tone_queue.hpp"
#include "tests/support/simulate.hpp"

namespace services {
namespace {

using host::speaker::ticksToNanos;

// Runs body as a freshly started program; returns its run-time error, if any.
std::string run(const std::function<void()>& body,
                host::sim::BodyEnds expected = host::sim::BodyEnds::Returning) {
  return host::sim::simulate(body, host::sim::kWholeDayScript, expected).error;
}

// Lets the queue play out, then lists every entry as "frequency ticks".
std::vector<std::string> heard() {
  host::sleepUntil(host::speaker::queueEnd());
  std::istringstream report(host::speaker::tonesReport());
  std::vector<std::string> entries;
  std::string ms, hz, ticks;
  while (report >> ms >> hz >> ticks) entries.push_back(hz + " " + ticks);
  return entries;
}

std::vector<std::string> repeat(const std::vector<std::string>& part, int times) {
  std::vector<std::string> all;
  for (int i = 0; i < times; ++i) all.insert(all.end(), part.begin(), part.end());
  return all;
}

TEST(PlayMusic, BlastTuneAlternatesLowCAndDInTheBackground) {
  run([] {
    playMusic("o0 X" + musicReference("MBL10CDCDCDCD"));
    EXPECT_EQ(host::now(), 0);  // MB: the call returned at once
    // 80 units a note: 70 sounding (105 ticks), 10 silent (15 ticks).
    EXPECT_EQ(heard(), repeat({"65 105", "0 15", "73 105", "0 15"}, 4));
    EXPECT_EQ(host::now(), ticksToNanos(8 * 120));
  });
}

// "o0 X" and a reference behave exactly as "o0 " followed by the text.
TEST(PlayMusic, ReferencedTextPlaysAsIfWrittenInItsPlace) {
  const std::string tunes[] = {"MBL8FEFEFEFEFEFE", "MBL10CDCDCDCD", "MBL16CDEFGAB",
                               "T190 L7O2C C# D D# E F F# G C L2O2G"};
  for (const std::string& tune : tunes) {
    std::vector<std::string> direct, referenced;
    MusicState afterDirect, afterReferenced;
    run([&] {
      playMusic("O0 " + tune);
      direct = heard();
      afterDirect = musicState;
    });
    run([&] {
      playMusic("o0 X" + musicReference(tune));
      referenced = heard();
      afterReferenced = musicState;
    });
    EXPECT_FALSE(direct.empty());
    EXPECT_EQ(referenced, direct) << tune;
    EXPECT_EQ(afterReferenced.tempo, afterDirect.tempo);
    EXPECT_EQ(afterReferenced.octave, afterDirect.octave);
    EXPECT_EQ(afterReferenced.background, afterDirect.background);
  }
}

TEST(PlayMusic, ReferencesNestAndGoOnAfterThemselves) {
  run([] {
    const std::string inner = "MLO2E";
    playMusic("MBL4O0 X" + musicReference("C X" + musicReference(inner) + " D") + " O1C");
    // C keeps the normal articulation; the inner text turns it legato and
    // moves to octave 2, which D then keeps.
    EXPECT_EQ(heard(),
              (std::vector<std::string>{"65 262", "0 37", "330 300", "294 300", "131 300"}));
  });
}

TEST(PlayMusic, TopFiveTuneInTheForegroundReturnsAfterItsLastNote) {
  run([] {
    playMusic("o0 X" + musicReference("T190 L7O2C C# D D# E F F# G C L2O2G"));
    // Nine notes of 72 units (94 + 13 ticks), then a half note of 252 units (330 + 46).
    EXPECT_EQ(host::now(), ticksToNanos(9 * 107 + 376));
    EXPECT_EQ(host::speaker::length(), 0u);
    const auto notes = heard();
    ASSERT_EQ(notes.size(), 20u);
    EXPECT_EQ(notes[0], "262 94");
    EXPECT_EQ(notes[1], "0 13");
    EXPECT_EQ(notes[2], "277 94");
    EXPECT_EQ(notes[12], "370 94");
    EXPECT_EQ(notes[14], "392 94");
    EXPECT_EQ(notes[16], "262 94");
    EXPECT_EQ(notes[18], "392 330");
    EXPECT_EQ(notes[19], "0 46");
  });
}

TEST(PlayMusic, TempoAndBackgroundCarryOverToLaterStrings) {
  run([] {
    playMusic("T190 L7O2C");
    const host::Nanos afterFirst = host::now();
    EXPECT_EQ(afterFirst, ticksToNanos(107));
    playMusic("MB");
    playMusic("o0 X" + musicReference("T190 L7O2C C# D D# E F F# G C L2O2G"));
    EXPECT_EQ(host::now(), afterFirst);  // in the background now: back at once
    playMusic("o0 C");                   // still tempo 190, and the tune's length 2
    const auto notes = heard();
    EXPECT_EQ(notes.back(), "0 46");
    EXPECT_EQ(notes[notes.size() - 2], "65 330");
  });
}

TEST(PlayMusic, ASecondBackgroundStringIsHeardAfterTheFirst) {
  run([] {
    playMusic("o0 X" + musicReference("MBL16CDEFGAB"));
    host::sleepUntil(ticksToNanos(100));  // part-way into the first string
    playMusic("o0 X" + musicReference("MBL16CDEFGAB"));
    EXPECT_EQ(host::now(), ticksToNanos(100));
    // 50 units a note: 43 sounding (64 ticks), 6 silent (9 ticks); no gap between strings.
    EXPECT_EQ(host::speaker::queueEnd(), ticksToNanos(14 * 73));
    const std::vector<std::string> scale = {"65 64",  "0 9",   "73 64",  "0 9",   "82 64",
                                            "0 9",    "87 64", "0 9",    "98 64", "0 9",
                                            "110 64", "0 9",   "123 64", "0 9"};
    EXPECT_EQ(heard(), repeat(scale, 2));
  });
}

TEST(PlayMusic, ArticulationsDotsAndPauses) {
  struct Case {
    const char* music;
    std::vector<std::string> entries;
  };
  const Case cases[] = {
      {"MLC", {"1047 300"}},
      {"MSC", {"1047 225", "0 75"}},
      {"MNC", {"1047 262", "0 37"}},
      {"C.", {"1047 393", "0 55"}},    // 300 units: 262 + 37
      {"C4..", {"1047 459", "0 64"}},  // 350 units: 306 + 43
      {"c8", {"1047 130", "0 18"}},
      {"P4", {"0 300"}},
      {"P2.", {"0 900"}},
      {"N0", {"0 300"}},
      {"MLN1N37N84", {"65 300", "523 300", "7902 300"}},
      {"L16 MLC L1C", {"1047 75", "1047 1200"}},
      {"MLO2C#D-A-B-E-G-C+",
       {"277 300", "277 300", "415 300", "466 300", "311 300", "370 300", "277 300"}},
      {"MLO0<C O6>C O2>C", {"65 300", "4186 300", "523 300"}},
      {"MLC T00120", {"1047 300"}},  // a fifth digit where the text ends
      {"  \tml\t c ", {"1047 300"}},
  };
  for (const Case& c : cases) {
    run([&] {
      playMusic(c.music);
      EXPECT_EQ(heard(), c.entries) << c.music;
    });
  }
}

TEST(PlayMusic, NoteNumbersLeaveTheOctaveAlone) {
  run([] {
    playMusic("O2 N1 MB");
    EXPECT_EQ(musicState.octave, 2);
  });
}

TEST(PlayMusic, RefusalsStopTheProgram) {
  struct Case {
    std::string music;
    const char* message;
  };
  const std::string illegal = "Illegal function call in module PELKAR   at address playMusic";
  const std::string mismatch = "Type mismatch in module PELKAR   at address playMusic";
  const Case cases[] = {
      {"L0", "illegal"},
      {"L65", "illegal"},
      {"O7", "illegal"},
      {"T31", "illegal"},
      {"T256", "illegal"},
      {"T", "illegal"},
      {"N85", "illegal"},
      {"C-", "illegal"},
      {"F-", "illegal"},
      {"B#", "illegal"},
      {"E+", "illegal"},
      {"L", "illegal"},
      {"O", "illegal"},
      {"P", "illegal"},
      {"N", "illegal"},
      {"P0", "illegal"},
      {"P65", "illegal"},
      {"C65", "illegal"},
      {"C0", "illegal"},
      {"H", "illegal"},
      {"C;", "illegal"},
      {"MX", "illegal"},
      {"M", "illegal"},
      {"L00004C", "illegal"},
      {"T00120C", "illegal"},
      {"T000120", "illegal"},
      {"N1.", "illegal"},
      {"X", "illegal"},
      {"X\x03\x01", "illegal"},
      {std::string("X\x02\x01\x00", 4), "mismatch"},
      {"X\x03\xFF\xFF", "mismatch"},
  };
  for (const Case& c : cases) {
    const std::string error = run([&] { playMusic(c.music); }, host::sim::BodyEnds::Stopped);
    EXPECT_EQ(error, std::string(c.message) == "illegal" ? illegal : mismatch) << c.music;
  }
  // A text whose own reference it holds (the handle a new text gets next)
  // nests too deep.
  const std::string selfReferring = run(
      [] {
        const std::string probe = musicReference("MB probe");
        const int next =
            static_cast<unsigned char>(probe[1]) + 256 * static_cast<unsigned char>(probe[2]) + 1;
        const std::string text =
            std::string("X\x03") + static_cast<char>(next & 0xFF) + static_cast<char>(next >> 8);
        ASSERT_EQ(musicReference(text), text.substr(1));
        playMusic(text);
      },
      host::sim::BodyEnds::Stopped);
  EXPECT_EQ(selfReferring, illegal);
}

TEST(PlayMusic, AFullQueueMakesTheCallerWait) {
  run([] {
    // Fifty legato notes of 12 units (18 ticks) each: one entry a note.
    std::string music = "MB ML T120 L64 O0";
    for (int i = 0; i < 50; ++i) music += " C";
    playMusic(music);
    // The queue started when it held 38 entries; each of the last 12 waited
    // for the entry playing to end.
    EXPECT_EQ(host::now(), ticksToNanos(12 * 18));
    EXPECT_EQ(host::speaker::length(), 38u);
    EXPECT_EQ(host::speaker::queueEnd(), ticksToNanos(50 * 18));
    EXPECT_EQ(heard().size(), 50u);
  });
}

}  // namespace
}  // namespace services
