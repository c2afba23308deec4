// The words of the screen as a screen reader gets them: the game's prompts
// and menus read back from the graphics screen, the instructions from the
// text screen, and a word drawn over is gone.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/pc/host.hpp"
#include "host/pc/screen_words.hpp"
#include "host/sim/script.hpp"
#include "host/sim/simulation.hpp"
#include "screens/pelkar.hpp"
#include "tests/support/screen_scripts.hpp"

namespace {

using namespace screens_scripts;

constexpr int kKey = kCountdownKeyAt;

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

TEST(ScreenWords, WhatTheScreenSaysInWords) {
  struct Case {
    const char* name;
    std::string script;               // up to the instant looked at, which ends it
    std::vector<std::string> lines;   // lines the words hold, whole
    std::vector<std::string> absent;  // words they do not hold
  };
  const Case cases[] = {
      {"the start's question",
       "start 12:00:40.00\nend 6000\n",
       {"DO YOU NEED INSTRUCTIONS? (Y/N)"},
       {}},
      {"play", kIdleGame + "end 9000\n", {"SCORE: 0     L#:1"}, {"INSTRUCTIONS"}},
      {"the options menu",
       kIdleGame + at(kKey, "key o") + "end 10000\n",
       {"<I>NSTRUCTIONS", "<P>AUSE GAME", "<Q>UIT GAME", "<R>ETURN TO GAME"},
       {}},
      {"back from the menu",
       kIdleGame + at(kKey, "key o") + at(kKey + 500, "key r") + "end 11000\n",
       {},
       {"<R>ETURN TO GAME"}},
      {"the pause",
       kIdleGame + at(kKey, "key p") + "end 10000\n",
       {"PAUSED....HIT ANY KEY TO PLAY"},
       {}},
      {"the instructions",
       kIdleGame + at(kKey, "key i") + "end 12000\n",
       {"P E L K A R O N D E", "a pipe-laying game against the clock"},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto dir = play::gameDirectory("screen_words");
    const host::sim::Script script = host::sim::parseScript("dir .\n" + c.script, dir);
    const host::sim::Outcome outcome = host::sim::run(script, screens::startPELKAR);
    ASSERT_EQ(outcome.exitCode, 0) << outcome.error;
    const std::vector<std::string> words = host::screenWords(host::machine());
    for (const std::string& line : c.lines) {
      EXPECT_TRUE(
          std::any_of(words.begin(), words.end(),
                      [&line](const std::string& w) { return w.find(line) != std::string::npos; }))
          << line << " is not in\n"
          << joined(words);
    }
    for (const std::string& word : c.absent) {
      EXPECT_EQ(joined(words).find(word), std::string::npos) << joined(words);
    }
  }
}

}  // namespace
