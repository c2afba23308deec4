#include "host/sdl/keyboard_input.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace host::sdl {
namespace {

constexpr Nanos ms = kMillisecond;
constexpr Uint16 kNone = KMOD_NONE;

// Where a key lies on a US keyboard.
SDL_Scancode place(SDL_Keycode sym) {
  switch (sym) {
    case SDLK_a:
      return SDL_SCANCODE_A;
    case SDLK_b:
      return SDL_SCANCODE_B;
    case SDLK_e:
      return SDL_SCANCODE_E;
    case SDLK_q:
      return SDL_SCANCODE_Q;
    case SDLK_x:
      return SDL_SCANCODE_X;
    case SDLK_y:
      return SDL_SCANCODE_Y;
    case SDLK_SPACE:
      return SDL_SCANCODE_SPACE;
    case SDLK_DOWN:
      return SDL_SCANCODE_DOWN;
    case SDLK_UP:
      return SDL_SCANCODE_UP;
    case SDLK_KP_7:
      return SDL_SCANCODE_KP_7;
    case SDLK_LSHIFT:
      return SDL_SCANCODE_LSHIFT;
    default:
      return SDL_SCANCODE_UNKNOWN;
  }
}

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
    SDL_Keycode sym;
    Uint16 mod;
    std::optional<Key> key;
  };
  const Case cases[] = {
      {SDLK_RETURN, kNone, Key{13, 28}},
      {SDLK_KP_ENTER, kNone, Key{13, 28}},
      {SDLK_ESCAPE, kNone, Key{27, 1}},
      {SDLK_BACKSPACE, kNone, Key{8, 14}},
      {SDLK_TAB, kNone, Key{9, 15}},
      {SDLK_TAB, KMOD_LSHIFT, Key{0, 15}},
      {SDLK_UP, kNone, Key{0xE0, 72}},
      {SDLK_DOWN, KMOD_LSHIFT, Key{0xE0, 80}},
      {SDLK_LEFT, kNone, Key{0xE0, 75}},
      {SDLK_RIGHT, kNone, Key{0xE0, 77}},
      {SDLK_PAGEUP, kNone, Key{0xE0, 73}},
      {SDLK_PAGEDOWN, kNone, Key{0xE0, 81}},
      {SDLK_HOME, kNone, Key{0xE0, 71}},
      {SDLK_END, kNone, Key{0xE0, 79}},
      {SDLK_F1, kNone, Key{0, 59}},
      {SDLK_F10, kNone, Key{0, 68}},
      {SDLK_F1, KMOD_LSHIFT, Key{0, 84}},
      {SDLK_F2, KMOD_RCTRL, Key{0, 95}},
      {SDLK_F10, KMOD_LALT, Key{0, 113}},
      {SDLK_a, KMOD_LCTRL, Key{1, 30}},
      {SDLK_z, KMOD_RCTRL, Key{26, 44}},
      {SDLK_q, KMOD_LALT, Key{0, 16}},
      {SDLK_1, KMOD_LALT, Key{0, 120}},
      {SDLK_0, KMOD_LALT, Key{0, 129}},
      {SDLK_KP_8, kNone, Key{0, 72}},
      {SDLK_KP_8, KMOD_NUM, Key{'8', 72}},
      {SDLK_KP_PERIOD, KMOD_NUM, Key{'.', 83}},
      {SDLK_KP_0, kNone, Key{0, 82}},
      {SDLK_KP_PLUS, kNone, Key{'+', 78}},
      {SDLK_KP_5, kNone, std::nullopt},
      // Character keys come as text; keys the PC lacks give nothing.
      {SDLK_a, kNone, std::nullopt},
      {SDLK_a, KMOD_LSHIFT, std::nullopt},
      {SDLK_q, KMOD_RALT, std::nullopt},
      {SDLK_SPACE, kNone, std::nullopt},
      {SDLK_F11, kNone, std::nullopt},
      {SDLK_LGUI, kNone, std::nullopt},
      {SDLK_LSHIFT, kNone, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(keyForEvent(c.sym, c.mod), c.key) << SDL_GetKeyName(c.sym) << " " << c.mod;
  }
}

TEST_F(KeyboardInputTest, CharacterKeysTypeTheirText) {
  input.keyDown(SDLK_y, place(SDLK_y), kNone, false, 0);
  input.text("y", 0);
  input.keyUp(place(SDLK_y));
  input.keyDown(SDLK_e, place(SDLK_e), kNone, false, 10 * ms);
  input.text("\xC3\xA9", 10 * ms);  // é from a dead key
  input.keyUp(place(SDLK_e));
  EXPECT_EQ(typed(), (std::vector<Key>{{'y', 21}, {0x82, 0}}));
}

TEST_F(KeyboardInputTest, HeldKeyRepeatsAtThePcPace) {
  // Down at 0: the key, then repeats from 500 ms on, 10.9 a second.
  input.keyDown(SDLK_x, place(SDLK_x), kNone, false, 0);
  input.text("x", 0);
  input.repeat(499 * ms);
  EXPECT_EQ(typed().size(), 1u);
  input.repeat(500 * ms);
  EXPECT_EQ(typed().size(), 1u);
  // SDL's own repeats, and the text they bring, are not typed.
  input.keyDown(SDLK_x, place(SDLK_x), kNone, true, 530 * ms);
  input.text("x", 530 * ms);
  input.keyDown(SDLK_x, place(SDLK_x), kNone, true, 560 * ms);
  input.text("x", 560 * ms);
  input.repeat(1500 * ms);
  // 500 + k * 91.74 ms <= 1500 for k = 0..10: eleven repeats in all.
  EXPECT_EQ(typed(), std::vector<Key>(10, Key{'x', 45}));
  input.keyUp(place(SDLK_x));
  input.repeat(5000 * ms);
  EXPECT_TRUE(typed().empty());
  EXPECT_EQ(input.nextRepeat(), kForever);
}

TEST_F(KeyboardInputTest, KeysWithoutTextRepeatToo) {
  input.keyDown(SDLK_DOWN, place(SDLK_DOWN), kNone, false, 0);
  input.keyDown(SDLK_DOWN, place(SDLK_DOWN), kNone, true, 600 * ms);
  input.repeat(1200 * ms);
  // 1 + repeats at 500 + k * 91.74 ms up to 1200 ms: k = 0..7.
  EXPECT_EQ(typed(), std::vector<Key>(9, Key{0xE0, 80}));
}

TEST_F(KeyboardInputTest, TheLastKeyPressedRepeats) {
  input.keyDown(SDLK_a, place(SDLK_a), kNone, false, 0);
  input.text("a", 0);
  input.keyDown(SDLK_b, place(SDLK_b), kNone, false, 300 * ms);
  input.text("b", 300 * ms);
  input.keyUp(place(SDLK_a));  // letting go of the first key leaves the second repeating
  input.repeat(800 * ms);
  EXPECT_EQ(typed(), (std::vector<Key>{{'a', 30}, {'b', 48}, {'b', 48}}));
  // Shift pressed while b is held ends b's repeat.
  input.keyDown(SDLK_LSHIFT, place(SDLK_LSHIFT), KMOD_LSHIFT, false, 850 * ms);
  input.repeat(3000 * ms);
  EXPECT_TRUE(typed().empty());
}

TEST_F(KeyboardInputTest, KeysThatTypeThemselvesDoNotTypeTheirTextAgain) {
  input.keyDown(SDLK_KP_7, place(SDLK_KP_7), KMOD_NUM, false, 0);
  input.text("7", 0);
  input.keyDown(SDLK_q, place(SDLK_q), KMOD_LALT, false, 10 * ms);
  input.text("q", 10 * ms);
  input.keyDown(SDLK_q, place(SDLK_q), kNone, false, 20 * ms);
  input.text("q", 20 * ms);
  EXPECT_EQ(typed(), (std::vector<Key>{{'7', 71}, {0, 16}, {'q', 16}}));
}

TEST_F(KeyboardInputTest, ReleaseIsKnownByTheKeysPlace) {
  // The layout changed while the key was down: it comes up as another key
  // at the same place, and its repeat ends all the same.
  input.keyDown(SDLK_a, SDL_SCANCODE_Q, kNone, false, 0);
  input.text("a", 0);
  input.keyUp(SDL_SCANCODE_A);  // a key elsewhere: the repeat goes on
  input.repeat(500 * ms);
  input.keyUp(SDL_SCANCODE_Q);
  input.repeat(5 * kSecond);
  EXPECT_EQ(typed(), (std::vector<Key>{{'a', 30}, {'a', 30}}));
}

TEST_F(KeyboardInputTest, TextWithoutAKeyTypesOnce) {
  // An input method's text, or a key the keyboard map lacks, comes with no
  // key down or up: it cannot be held.
  input.text("\xC3\xBC\xC3\xA4", 0);  // üä
  input.repeat(5 * kSecond);
  input.keyDown(SDLK_x, place(SDLK_x), kNone, false, 6 * kSecond);
  input.text("x", 6 * kSecond);
  input.text("\xC3\xA4", 6 * kSecond + ms);  // more text than the key brings
  input.repeat(6 * kSecond + 499 * ms);
  EXPECT_EQ(typed(), (std::vector<Key>{{0x81, 0}, {0x84, 0}, {'x', 45}, {0x84, 0}}));
  input.repeat(6 * kSecond + 500 * ms);
  EXPECT_EQ(typed(), (std::vector<Key>{{'x', 45}}));
}

TEST_F(KeyboardInputTest, LosingTheKeyboardEndsTheRepeat) {
  input.keyDown(SDLK_UP, place(SDLK_UP), kNone, false, 0);
  input.releaseAll();
  input.repeat(10 * kSecond);
  EXPECT_EQ(typed().size(), 1u);
}

TEST_F(KeyboardInputTest, TheBufferKeepsFifteenKeys) {
  input.keyDown(SDLK_SPACE, place(SDLK_SPACE), kNone, false, 0);
  input.text(" ", 0);
  input.repeat(3 * kSecond);  // 1 + 28 repeats typed, 15 kept
  EXPECT_EQ(typed().size(), KeyboardBuffer::kCapacity);
}

}  // namespace
}  // namespace host::sdl
