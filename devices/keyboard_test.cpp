/*
 * Checks KEYFLUSH, KEYWAIT, KEYPOLL and KEYPOLL3 in simulated programs: keys are pushed into the
 * type-ahead buffer before a call or delivered with mouse clicks by a timed script, and each test
 * checks what the calls report, what stays in the buffer and how far simulated time has run.
 */
#include "devices/keyboard.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "host/pc/frontend.hpp"
#include "tests/support/simulate.hpp"

namespace devices {
namespace {

using host::Key;
using host::sim::simulate;

// Grey up: character E0h with scan 72; its keypad twin below has character 0 and the same scan.
constexpr Key kGreyUp{0xE0, 72};
constexpr Key kKeypadUp{0, 72};
constexpr Key kF1{0, 59};
constexpr Key kAlpha{0xE0, 0};  // character 224 typed on its own

void type(const std::vector<Key>& keys) {
  for (const Key& key : keys) host::typeKey(key);
}

TEST(Keyflush, EmptiesTheBufferWithoutWaiting) {
  simulate([] {
    KEYFLUSH();
    // No time passes, with the buffer empty or full.
    EXPECT_EQ(host::now(), 0);
    type({{'a', 30}, kGreyUp, {13, 28}});
    KEYFLUSH();
    EXPECT_TRUE(host::machine().keyboard.keys.empty());
    EXPECT_EQ(host::now(), 0);
  });
}

struct WaitCase {
  const char* keySet;
  std::vector<Key> keys;  // typed before the wait
  std::string answer;     // "" when no key of them is taken
  std::size_t left;       // keys still waiting afterwards
};

TEST(Keywait, TakesTheFirstKeyOfTheSetUpperCased) {
  const Key y{'y', 21}, q{'Q', 16}, n{'N', 49}, one{'1', 2}, enter{13, 28};
  // In the second case Q is not in the set, the grey up, keypad up and F1 carry character 0 after
  // the standard read, n is taken as N and y stays waiting. In the yn case Y and N match nothing,
  // so both keys are read and dropped.
  const std::vector<WaitCase> cases = {
      {"YNyn", {y}, "Y", 0},
      {"YNyn", {q, kGreyUp, kKeypadUp, kF1, n, y}, "N", 1},
      {"", {kF1, kGreyUp, {'z', 44}, y}, "Z", 1},
      {"", {one}, "1", 0},
      {"\r", {y, enter}, "\r", 0},
      {"", {kAlpha}, "\xE0", 0},      // a character, not a grey key
      {"yn", {y, {'n', 49}}, "", 0},  // lower case in the set never matches
      {"[", {{'[', 26}}, "[", 0},     // only a-z are changed
      {"{", {{'[', 26}}, "", 0},
  };
  for (const auto& c : cases) {
    // Preset, so a wait that never ends leaves "?" to check.
    std::string result = "?";
    // Without a key of the set, the wait lasts until the script's end.
    simulate(
        [&] {
          type(c.keys);
          KEYWAIT(c.keySet, result);
          EXPECT_EQ(host::machine().keyboard.keys.size(), c.left) << c.keySet;
        },
        host::sim::kWholeDayScript,
        c.answer.empty() ? host::sim::BodyEnds::Stopped : host::sim::BodyEnds::Returning);
    EXPECT_EQ(result, c.answer.empty() ? "?" : c.answer) << c.keySet;
  }
}

TEST(Keywait, SleepsUntilAKeyOfTheSetArrives) {
  std::string result = " ";
  const auto outcome = simulate(
      [&] {
        KEYWAIT("YNyn", result);
        // q, up and f1 all come before 3000 and are read and passed over.
        EXPECT_EQ(host::now(), 3000 * host::kMillisecond);
      },
      "at 1000 key q\nat 2000 key up\nat +500 key f1\nat 3000 key y\nend 10000");
  EXPECT_EQ(outcome.error, "");
  EXPECT_EQ(result, "Y");
}

TEST(Keywait, AnEmptyResultGetsTheCharacter) {
  std::string result;
  simulate([&] {
    host::typeKey({'n', 49});
    KEYWAIT("YN", result);
  });
  EXPECT_EQ(result, "N");
}

TEST(Keypoll, NothingWaitingGivesZeros) {
  simulate([] {
    host::machine().mouse.presses = {2, 1, 1};
    // Preset to 9 so each zero is seen to be written.
    std::int16_t c = 9, s = 9, l = 9, r = 9, m = 9;
    KEYPOLL(0, c, s, l, r);
    EXPECT_EQ((std::vector<int>{c, s, l, r}), (std::vector<int>{0, 0, 0, 0}));
    KEYPOLL3(0, c, s, l, m, r);
    EXPECT_EQ((std::vector<int>{c, s, l, m, r}), (std::vector<int>{0, 0, 0, 0, 0}));
    // With the mouse flag 0 the driver's counts are left alone.
    EXPECT_EQ(host::machine().mouse.presses, (std::array<int, 3>{2, 1, 1}));
  });
}

TEST(Keypoll, ReportsKeysOneAtATime) {
  simulate([] {
    type({{'b', 48}, {27, 1}});
    std::int16_t c = 0, s = 0, l = 0, r = 0;
    KEYPOLL(0, c, s, l, r);
    EXPECT_EQ(c, 'b');
    EXPECT_EQ(s, 48);
    KEYPOLL(0, c, s, l, r);
    EXPECT_EQ(c, 27);
    EXPECT_EQ(s, 1);
    KEYPOLL(0, c, s, l, r);
    EXPECT_EQ(c, 0);
    EXPECT_EQ(s, 0);
  });
}

TEST(Keypoll, ReportsEachPressOnce) {
  const auto outcome = simulate(
      [] {
        std::int16_t c = 0, s = 0, l = 0, m = 0, r = 0;
        host::sleepUntil(1000 * host::kMillisecond);
        KEYPOLL(1, c, s, l, r);
        // Left clicks at 100, 200 and 400 ms, a right one at 300.
        EXPECT_EQ(l, 3);  // every press between two reads counts
        EXPECT_EQ(r, 1);
        // Any flag but 0 reads the buttons; these counts were just cleared.
        KEYPOLL(-1, c, s, l, r);
        EXPECT_EQ(l, 0);
        EXPECT_EQ(r, 0);
        host::sleepUntil(2000 * host::kMillisecond);
        KEYPOLL3(1, c, s, l, m, r);
        // Clicks after 1000 ms: middle, left, middle.
        EXPECT_EQ((std::vector<int>{l, m, r}), (std::vector<int>{1, 2, 0}));
        KEYPOLL3(1, c, s, l, m, r);
        EXPECT_EQ((std::vector<int>{l, m, r}), (std::vector<int>{0, 0, 0}));
      },
      "at 100 click\nat 200 click\nat 300 click right\nat 400 click\n"
      "at 1100 click middle\nat 1200 click\nat 1300 click middle\nend 5000");
  EXPECT_EQ(outcome.error, "");
}

TEST(Keypoll, WithoutAMouseNoPressesAreReported) {
  simulate([] {
    auto& mouse = host::machine().mouse;
    mouse.installed = false;
    mouse.presses = {1, 1, 1};
    std::int16_t c = 0, s = 0, l = 9, m = 9, r = 9;
    KEYPOLL3(1, c, s, l, m, r);
    EXPECT_EQ((std::vector<int>{l, m, r}), (std::vector<int>{0, 0, 0}));
  });
}

TEST(Keypoll, GreyKeysLookLikeTheirKeypadTwins) {
  struct Case {
    bool enhanced;
    Key typed;
    int character, scan;
  };
  // Enhanced: every E0h becomes 0, the one typed alone too; standard: only an E0h with a scan
  // code. Other codes, 85h included, pass unchanged.
  const Case cases[] = {
      {true, kGreyUp, 0, 72},     {true, kKeypadUp, 0, 72}, {true, {0xE0, 81}, 0, 81},
      {true, kAlpha, 0, 0},       {false, kGreyUp, 0, 72},  {false, kAlpha, 0xE0, 0},
      {true, {0x85, 0}, 0x85, 0}, {true, {13, 28}, 13, 28},
  };
  for (const auto& c : cases) {
    simulate([&] {
      host::machine().keyboard.enhanced = c.enhanced;
      host::typeKey(c.typed);
      std::int16_t ch = -1, s = -1, l = 0, r = 0;
      KEYPOLL(0, ch, s, l, r);
      EXPECT_EQ(ch, c.character) << int(c.typed.character) << "/" << int(c.typed.scan);
      EXPECT_EQ(s, c.scan) << int(c.typed.character) << "/" << int(c.typed.scan);
    });
  }
}

TEST(Keypoll, APollingLoopLetsTimeRunOn) {
  // A loop that polls until a key comes must not spin at one instant.
  const auto outcome = simulate(
      [] {
        std::int16_t c = 0, s = 0, l = 0, r = 0;
        int polls = 0;
        do {
          KEYPOLL(1, c, s, l, r);
          ++polls;
        } while (c == 0 && l == 0);
        EXPECT_EQ(l, 1);
        EXPECT_EQ(host::now(), 250 * host::kMillisecond);
        // Reaching 250 ms took 250 polls or more, so each empty poll let at most a millisecond
        // pass on average.
        EXPECT_GE(polls, 250);
        // With flag 0 only the key at 400 ms ends this loop.
        do KEYPOLL(0, c, s, l, r);
        while (c == 0);
        EXPECT_EQ(c, 'x');
        EXPECT_EQ(host::now(), 400 * host::kMillisecond);
      },
      "at 250 click\nat 400 key x\nend 1000");
  EXPECT_EQ(outcome.error, "");
}

TEST(Keyboard, AScriptThatTypesAndClicksDrivesThePrompts) {
  // Keys typed while the program is busy wait in the buffer: the prompt takes
  // the first of its set, the flush drops the rest, and a play loop then reads
  // a key and a click in the same poll.
  std::string answer = " ";
  std::vector<int> seen;
  const auto outcome = simulate(
      [&] {
        host::sleepUntil(1500 * host::kMillisecond);
        KEYWAIT("YNyn", answer);
        // The buffer held Q x n y y: the wait passes over Q and x, takes n as N and leaves the two
        // y keys.
        EXPECT_EQ(host::machine().keyboard.keys.size(), 2u);
        KEYFLUSH();
        std::int16_t c = 0, s = 0, l = 0, m = 0, r = 0;
        while (seen.size() < 4) {
          host::waitTickChange(host::tickCount());
          KEYPOLL3(1, c, s, l, m, r);
          // Only polls with a key or a left press are kept; each waits for a new tick, so the key
          // at 2000 ms and the click 1 ms later come out of one poll.
          if (c != 0 || s != 0 || l != 0) {
            seen.insert(seen.end(), {c, s, l});
          }
        }
      },
      "at 500 type Qx\nat 1000 type nyy\n"
      "at 2000 key P\nat +1 click\nat 3000 key pgdn\nend 10000");
  EXPECT_EQ(outcome.error, "");
  EXPECT_EQ(answer, "N");
  // P with scan 25 and one left press, then page down: character 0, scan 81.
  EXPECT_EQ(seen, (std::vector<int>{'P', 25, 1, 0, 81, 0}));
}

}  // namespace
}  // namespace devices
