#include "host/kit/key_events.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "host/pc/frontend.hpp"

namespace host {
namespace {

constexpr Nanos ms = kMillisecond;
constexpr KeyMods kNone{};
constexpr KeyMods kShift{true, false, false, false};
constexpr KeyMods kCtrl{false, true, false, false};
constexpr KeyMods kAlt{false, false, true, false};
constexpr KeyMods kNum{false, false, false, true};
constexpr KeyName kA = letterKey('a'), kB = letterKey('b'), kE = letterKey('e'),
                  kQ = letterKey('q'), kX = letterKey('x'), kY = letterKey('y');

// Where a key lies on the keyboard: any number but kNowhere, one a key.
int place(KeyName name) {
  return 1 + static_cast<int>(name);
}
constexpr int kShiftPlace = 1000, kSpacePlace = 1001;

// The keys waiting in the type-ahead buffer, taken out.
std::vector<Key> typed() {
  auto& keys = machine().keyboard.keys;
  std::vector<Key> out(keys.begin(), keys.end());
  keys.clear();
  return out;
}

class KeyboardInputTest : public ::testing::Test {
 protected:
  void SetUp() override { machine().keyboard.keys.clear(); }
  KeyboardInput input;
};

TEST(KeyForEvent, KeysThatTypeNoText) {
  struct Case {
    KeyName name;
    KeyMods mods;
    std::optional<Key> key;
  };
  const Case cases[] = {
      {KeyName::enter, kNone, Key{13, 28}},
      {KeyName::padEnter, kNone, Key{13, 28}},
      {KeyName::enter, kCtrl, Key{10, 28}},
      {KeyName::escape, kNone, Key{27, 1}},
      {KeyName::backspace, kNone, Key{8, 14}},
      {KeyName::tab, kNone, Key{9, 15}},
      {KeyName::tab, kShift, Key{0, 15}},
      {KeyName::up, kNone, Key{0xE0, 72}},
      {KeyName::down, kShift, Key{0xE0, 80}},
      {KeyName::left, kNone, Key{0xE0, 75}},
      {KeyName::right, kNone, Key{0xE0, 77}},
      {KeyName::pageUp, kNone, Key{0xE0, 73}},
      {KeyName::pageDown, kNone, Key{0xE0, 81}},
      {KeyName::home, kNone, Key{0xE0, 71}},
      {KeyName::end, kNone, Key{0xE0, 79}},
      {KeyName::remove, kNone, Key{0xE0, 83}},
      {functionKey(1), kNone, Key{0, 59}},
      {functionKey(10), kNone, Key{0, 68}},
      {functionKey(1), kShift, Key{0, 84}},
      {functionKey(2), kCtrl, Key{0, 95}},
      {functionKey(10), kAlt, Key{0, 113}},
      {kA, kCtrl, Key{1, 30}},
      {letterKey('z'), kCtrl, Key{26, 44}},
      {kQ, kAlt, Key{0, 16}},
      {digitKey(1), kAlt, Key{0, 120}},
      {digitKey(0), kAlt, Key{0, 129}},
      {padDigitKey(8), kNone, Key{0, 72}},
      {padDigitKey(8), kNum, Key{'8', 72}},
      {KeyName::padPoint, kNum, Key{'.', 83}},
      {padDigitKey(0), kNone, Key{0, 82}},
      {KeyName::padPlus, kNone, Key{'+', 78}},
      {padDigitKey(5), kNone, std::nullopt},
      // Character keys come as text; keys the PC lacks give nothing.
      {kA, kNone, std::nullopt},
      {kA, kShift, std::nullopt},
      {digitKey(1), kNone, std::nullopt},
      {functionKey(11), kNone, std::nullopt},
      {KeyName::other, kNone, std::nullopt},
      {KeyName::other, kCtrl, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(keyForEvent(c.name, c.mods), c.key) << static_cast<int>(c.name) << " " << c.mods.shift
                                                  << c.mods.ctrl << c.mods.alt << c.mods.numLock;
  }
}

TEST_F(KeyboardInputTest, CharacterKeysTypeTheirText) {
  input.keyDown(kY, place(kY), kNone, false, 0);
  input.text("y", 0);
  input.keyUp(place(kY));
  input.keyDown(kE, place(kE), kNone, false, 10 * ms);
  input.text("\xC3\xA9", 10 * ms);  // é from a dead key
  input.keyUp(place(kE));
  EXPECT_EQ(typed(), (std::vector<Key>{{'y', 21}, {0x82, 0}}));
}

TEST_F(KeyboardInputTest, HeldKeyRepeatsAtThePcPace) {
  // Down at 0: the key, then repeats from 500 ms on, 10.9 a second.
  input.keyDown(kX, place(kX), kNone, false, 0);
  input.text("x", 0);
  input.repeat(499 * ms);
  EXPECT_EQ(typed().size(), 1u);
  input.repeat(500 * ms);
  EXPECT_EQ(typed().size(), 1u);
  // The toolkit's own repeats, and the text they bring, are not typed.
  input.keyDown(kX, place(kX), kNone, true, 530 * ms);
  input.text("x", 530 * ms);
  input.keyDown(kX, place(kX), kNone, true, 560 * ms);
  input.text("x", 560 * ms);
  input.repeat(1500 * ms);
  // 500 + k * 91.74 ms <= 1500 for k = 0..10: eleven repeats in all.
  EXPECT_EQ(typed(), std::vector<Key>(10, Key{'x', 45}));
  input.keyUp(place(kX));
  input.repeat(5000 * ms);
  EXPECT_TRUE(typed().empty());
  EXPECT_EQ(input.nextRepeat(), kForever);
}

TEST_F(KeyboardInputTest, KeysWithoutTextRepeatToo) {
  input.keyDown(KeyName::down, place(KeyName::down), kNone, false, 0);
  input.keyDown(KeyName::down, place(KeyName::down), kNone, true, 600 * ms);
  input.repeat(1200 * ms);
  // 1 + repeats at 500 + k * 91.74 ms up to 1200 ms: k = 0..7.
  EXPECT_EQ(typed(), std::vector<Key>(9, Key{0xE0, 80}));
}

TEST_F(KeyboardInputTest, TheLastKeyPressedRepeats) {
  input.keyDown(kA, place(kA), kNone, false, 0);
  input.text("a", 0);
  input.keyDown(kB, place(kB), kNone, false, 300 * ms);
  input.text("b", 300 * ms);
  input.keyUp(place(kA));  // letting go of the first key leaves the second repeating
  input.repeat(800 * ms);
  EXPECT_EQ(typed(), (std::vector<Key>{{'a', 30}, {'b', 48}, {'b', 48}}));
  // Shift pressed while b is held ends b's repeat.
  input.keyDown(KeyName::other, kShiftPlace, kShift, false, 850 * ms);
  input.repeat(3000 * ms);
  EXPECT_TRUE(typed().empty());
}

TEST_F(KeyboardInputTest, KeysThatTypeThemselvesDoNotTypeTheirTextAgain) {
  input.keyDown(padDigitKey(7), place(padDigitKey(7)), kNum, false, 0);
  input.text("7", 0);
  input.keyDown(kQ, place(kQ), kAlt, false, 10 * ms);
  input.text("q", 10 * ms);
  input.keyDown(kQ, place(kQ), kNone, false, 20 * ms);
  input.text("q", 20 * ms);
  EXPECT_EQ(typed(), (std::vector<Key>{{'7', 71}, {0, 16}, {'q', 16}}));
}

TEST_F(KeyboardInputTest, ReleaseIsKnownByTheKeysPlace) {
  // The layout changed while the key was down: it comes up as another key
  // at the same place, and its repeat ends all the same.
  input.keyDown(kA, place(kQ), kNone, false, 0);
  input.text("a", 0);
  input.keyUp(place(kA));  // a key elsewhere: the repeat goes on
  input.repeat(500 * ms);
  input.keyUp(place(kQ));
  input.repeat(5 * kSecond);
  EXPECT_EQ(typed(), (std::vector<Key>{{'a', 30}, {'a', 30}}));
}

TEST_F(KeyboardInputTest, TextWithoutAKeyTypesOnce) {
  // An input method's text, or a key the keyboard map lacks, comes with no
  // key down or up: it cannot be held.
  input.text("\xC3\xBC\xC3\xA4", 0);  // üä
  input.repeat(5 * kSecond);
  input.keyDown(kX, place(kX), kNone, false, 6 * kSecond);
  input.text("x", 6 * kSecond);
  input.text("\xC3\xA4", 6 * kSecond + ms);  // more text than the key brings
  input.repeat(6 * kSecond + 499 * ms);
  EXPECT_EQ(typed(), (std::vector<Key>{{0x81, 0}, {0x84, 0}, {'x', 45}, {0x84, 0}}));
  input.repeat(6 * kSecond + 500 * ms);
  EXPECT_EQ(typed(), (std::vector<Key>{{'x', 45}}));
}

TEST_F(KeyboardInputTest, LosingTheKeyboardEndsTheRepeat) {
  input.keyDown(KeyName::up, place(KeyName::up), kNone, false, 0);
  input.releaseAll();
  input.repeat(10 * kSecond);
  EXPECT_EQ(typed().size(), 1u);
}

TEST_F(KeyboardInputTest, TheBufferKeepsFifteenKeys) {
  input.keyDown(KeyName::other, kSpacePlace, kNone, false, 0);
  input.text(" ", 0);
  input.repeat(3 * kSecond);  // 1 + 28 repeats typed, 15 kept
  EXPECT_EQ(typed().size(), KeyboardBuffer::kCapacity);
}

}  // namespace
}  // namespace host
