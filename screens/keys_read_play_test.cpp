// Each screen tells the host whose keys it reads, as the game's tables of
// keys name them: a front end shows a player the keys of the screen in
// front of them from that.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/keys_read.hpp"
#include "host/pc/host.hpp"
#include "host/sim/script.hpp"
#include "host/sim/simulation.hpp"
#include "screens/pelkar.hpp"
#include "tests/support/screen_scripts.hpp"

namespace {

using namespace screens_scripts;

constexpr int kKey = kCountdownKeyAt;

TEST(KeysRead, EachScreenSaysWhoseKeysItReads) {
  struct Case {
    const char* name;
    std::string script;  // up to the instant looked at, which ends it
    const game::ScreenKeys& reading;
  };
  const Case cases[] = {
      {"the start's question", "start 12:00:40.00\nend 6000\n", game::kYesNo},
      {"play", kIdleGame + "end 9000\n", game::kPlay},
      {"the options menu", kIdleGame + at(kKey, "key o") + "end 10000\n", game::kOptionsMenu},
      {"the menu's pause", kIdleGame + at(kKey, "key o") + at(kKey + 500, "key p") + "end 11000\n",
       game::kAnyKey},
      {"back from the menu",
       kIdleGame + at(kKey, "key o") + at(kKey + 500, "key r") + "end 11000\n", game::kPlay},
      {"the instructions", kIdleGame + at(kKey, "key i") + "end 12000\n", game::kInstructions},
      {"quit?", kIdleGame + at(kKey, "key q") + "end 10000\n", game::kYesNo},
      {"the high scores", kIdleGame + at(kKey, "key h") + "end 12000\n", game::kAnyKey},
      {"the DOS prompt", kIdleGame + at(kKey, "key b") + "end 10000\n", game::kAnyKey},
      {"the initials", kTwoPipeGame + "end " + std::to_string(kEntryAt) + "\n", game::kInitials},
      {"play again?", kIdleGame + "end " + std::to_string(kIdlePromptAt + 2000) + "\n",
       game::kYesNo},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto dir = play::gameDirectory("keys_read");
    const host::sim::Script script = host::sim::parseScript("dir .\n" + c.script, dir);
    const host::sim::Outcome outcome = host::sim::run(script, screens::startPELKAR);
    ASSERT_EQ(outcome.exitCode, 0) << outcome.error;
    const char* reading = host::machine().keyboard.reading;
    ASSERT_NE(reading, nullptr);
    EXPECT_STREQ(reading, c.reading.screen);
  }
}

}  // namespace
