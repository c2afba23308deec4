// The pointer keys in the window on SDL's off-screen driver, key events
// pushed through SDL's queue.
#include "host/sdl/pointer_keys.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "host/pc/keys.hpp"
#include "host/sdl/window.hpp"
#include "tests/support/virtual_wall.hpp"

namespace host::sdl {
namespace {

// 7 x 6 cells of 40 x 30 pixels from pixel (20, 10): the middles of the
// cells lie at driver x 78 + 80 * column and y 24 + 30 * row.
constexpr PointerGrid kGrid{20, 10, 40, 30, 7, 6};

class PointerKeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    window_ = std::make_unique<Window>(Settings{}, &wall_);
    window_->setPointerGrid(kGrid);
    attachFrontEnd(window_.get());
  }
  void TearDown() override {
    attachFrontEnd(nullptr);
    window_.reset();
  }
  SDL_Event key(Uint32 type, SDL_Keycode sym, Uint16 mod = KMOD_NONE, Uint8 repeat = 0) const {
    SDL_Event e{};
    e.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
    e.key.keysym.mod = mod;
    e.key.windowID = SDL_GetWindowID(window_->sdlWindow());
    return e;
  }
  // A key pressed and let go as SDL tells it: down, its text if any, up.
  void type(SDL_Keycode sym, const char* text = nullptr) {
    push(key(SDL_KEYDOWN, sym));
    if (text != nullptr) {
      SDL_Event t{};
      t.type = SDL_TEXTINPUT;
      std::snprintf(t.text.text, sizeof t.text.text, "%s", text);
      push(t);
    }
    push(key(SDL_KEYUP, sym));
    sleepUntil(now() + 10 * kMillisecond);
  }
  void push(SDL_Event e) { SDL_PushEvent(&e); }
  std::string title() const { return SDL_GetWindowTitle(window_->sdlWindow()); }
  static Point pointer() { return {machine().mouse.x, machine().mouse.y}; }

  play::VirtualWall wall_;
  std::unique_ptr<Window> window_;
};

TEST_F(PointerKeysTest, OffTheKeysAreTheGamesAsBefore) {
  type(SDLK_RIGHT);
  type(SDLK_SPACE, " ");
  type(SDLK_RETURN);
  type(SDLK_n, "n");
  const auto& keys = machine().keyboard.keys;
  ASSERT_EQ(keys.size(), 4u);
  EXPECT_EQ(keys[0].scan, scan::kRight);
  EXPECT_EQ(keys[1], *keyForName("space"));
  EXPECT_EQ(keys[2], *keyForName("enter"));
  EXPECT_EQ(keys[3].character, 'n');
  EXPECT_EQ(pointer(), (Point{320, 100}));
  EXPECT_EQ(machine().mouse.presses[0], 0);
}

TEST_F(PointerKeysTest, F9TurnsThemOnWithANoteInTheTitleAndOffAgain) {
  type(SDLK_F9);
  EXPECT_NE(title().find("pointer keys on"), std::string::npos) << title();
  sleepUntil(now() + 3 * kSecond);
  EXPECT_EQ(title(), "PELKARONDE - pointer keys (F9)");

  // From the driver's start, 320,100, in the cell of column 3, row 3.
  type(SDLK_RIGHT);
  EXPECT_EQ(pointer(), (Point{398, 114}));
  type(SDLK_UP);
  type(SDLK_UP);
  EXPECT_EQ(pointer(), (Point{398, 54}));
  type(SDLK_LEFT);
  type(SDLK_DOWN);
  EXPECT_EQ(pointer(), (Point{318, 84}));
  // Held, an arrow moves once; the toolkit's repeats do nothing.
  push(key(SDL_KEYDOWN, SDLK_LEFT));
  push(key(SDL_KEYDOWN, SDLK_LEFT, KMOD_NONE, 1));
  push(key(SDL_KEYDOWN, SDLK_LEFT, KMOD_NONE, 1));
  push(key(SDL_KEYUP, SDLK_LEFT));
  sleepUntil(now() + 10 * kMillisecond);
  EXPECT_EQ(pointer(), (Point{238, 84}));

  // Space and Enter are the left button, down while held.
  for (const SDL_Keycode sym : {SDLK_SPACE, SDLK_RETURN, SDLK_KP_ENTER}) {
    const int presses = machine().mouse.presses[0];
    push(key(SDL_KEYDOWN, sym));
    if (sym == SDLK_SPACE) {
      SDL_Event t{};
      t.type = SDL_TEXTINPUT;
      std::snprintf(t.text.text, sizeof t.text.text, " ");
      push(t);
    }
    sleepUntil(now() + 10 * kMillisecond);
    EXPECT_TRUE(machine().mouse.down[0]) << sym;
    push(key(SDL_KEYUP, sym));
    sleepUntil(now() + 10 * kMillisecond);
    EXPECT_FALSE(machine().mouse.down[0]) << sym;
    EXPECT_EQ(machine().mouse.presses[0], presses + 1) << sym;
  }
  EXPECT_TRUE(machine().keyboard.keys.empty()) << "pointer keys reach the game";

  // Other keys are the game's; Alt+Enter is still the window's.
  type(SDLK_p, "p");
  ASSERT_EQ(machine().keyboard.keys.size(), 1u);
  EXPECT_EQ(machine().keyboard.keys[0].character, 'p');
  push(key(SDL_KEYDOWN, SDLK_RETURN, KMOD_LALT));
  sleepUntil(now() + 10 * kMillisecond);
  EXPECT_TRUE(window_->settings().fullscreen);
  EXPECT_EQ(machine().mouse.presses[0], 3);

  type(SDLK_F9);
  sleepUntil(now() + 3 * kSecond);
  EXPECT_EQ(title(), "PELKARONDE");
  machine().keyboard.keys.clear();
  type(SDLK_LEFT);
  EXPECT_EQ(pointer(), (Point{238, 84}));
  ASSERT_EQ(machine().keyboard.keys.size(), 1u);
  EXPECT_EQ(machine().keyboard.keys[0].scan, scan::kLeft);
}

}  // namespace
}  // namespace host::sdl
