// The window on SDL's off-screen video driver, with its events pushed
// through SDL's queue and a wall clock of the test's own, so that seconds
// away from the window take no time.
#include "host/sdl/window.hpp"

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "host/pc/render.hpp"
#include "host/pc/speaker.hpp"
#include "host/sdl/layout.hpp"
#include "tests/support/virtual_wall.hpp"

namespace host::sdl {
namespace {

// Each test opens at most one window at a time through open, inside a temporary folder that
// TearDown removes.
class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Named by the process id and emptied first, so files left by an earlier run with the same id
    // cannot add to the files a test counts.
    folder_ = std::filesystem::temp_directory_path() /
              ("pelkaronde-window-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_ / "pictures");
    // Set before open creates any window: the offscreen driver needs no display, and screenshots
    // land in the test's own folder.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("XDG_PICTURES_DIR", (folder_ / "pictures").c_str(), 1);
  }
  void TearDown() override {
    // Detached before the window is destroyed, the reverse of the order open uses.
    attachFrontEnd(nullptr);
    window_.reset();
    std::filesystem::remove_all(folder_);
  }
  // Replaces any window already open; a test that opens several calls TearDown between them.
  Window& open(const Settings& settings = {}) {
    window_ = std::make_unique<Window>(settings, &wall_);
    attachFrontEnd(window_.get());
    return *window_;
  }
  SDL_Event windowEvent(SDL_WindowEventID id) const {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = static_cast<Uint8>(id);
    // Addressed to this window's ID, so the window takes the pushed event as its own.
    e.window.windowID = SDL_GetWindowID(window_->sdlWindow());
    return e;
  }
  SDL_Event keyDown(SDL_Keycode sym, Uint16 mod = KMOD_NONE) const {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
    e.key.keysym.mod = mod;
    e.key.windowID = SDL_GetWindowID(window_->sdlWindow());
    return e;
  }
  void push(SDL_Event e) { SDL_PushEvent(&e); }

  // The test's wall clock, handed to each window; plan queues an event for a chosen wall time.
  play::VirtualWall wall_;
  std::unique_ptr<Window> window_;
  std::filesystem::path folder_;
};

struct Reading {
  std::uint32_t ticks;
  int hundredths;  // the time of day in hundredths
  std::size_t tones;
  Nanos toneEnd;
};

// At noon, for example, hundredths is ((12 * 60 + 0) * 60 + 0) * 100 = 4,320,000.
Reading read() {
  const TimeOfDay d = timeOfDay();
  return {tickCount(), ((d.hours * 60 + d.minutes) * 60 + d.seconds) * 100 + d.hundredths,
          speaker::length(), speaker::currentEnd()};
}

TEST_F(WindowTest, AwayForFiveSecondsTheMachineStandsStillUnlessTurnedOff) {
  struct Case {
    SDL_WindowEventID leave, back;
    bool pauseWhenAway;
  };
  for (const Case c : {Case{SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED, true},
                       Case{SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED, true},
                       Case{SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED, false}}) {
    Settings settings;
    settings.pauseWhenAway = c.pauseWhenAway;
    open(settings);
    // Noon keeps the time of day far from midnight, so one hundredth added below cannot wrap to
    // zero.
    machine().timeOfDayOffset = 12 * 3600 * kSecond;
    speaker::add({440, 2000, false});  // about 3.4 s of tone
    speaker::start();
    // Half a second of running puts the tone under way before the readings.
    sleepUntil(now() + 500 * kMillisecond);
    const Reading before = read();
    const Nanos wallBefore = wall_.now();

    push(windowEvent(c.leave));
    // The way back is planned at five wall seconds after leaving; only the wait below lets the
    // wall reach it.
    wall_.plan(wallBefore + 5 * kSecond, windowEvent(c.back));
    // The program waits 10 ms; the player is away for 5 s of it.
    sleepUntil(now() + 10 * kMillisecond);
    const Reading after = read();

    // Paused, the ticks and the tone stand still, and the time of day moves by only the 10 ms
    // waited: one hundredth.
    if (c.pauseWhenAway) {
      EXPECT_GE(wall_.now() - wallBefore, 5 * kSecond);
      EXPECT_EQ(after.ticks, before.ticks);
      EXPECT_EQ(after.hundredths, before.hundredths + 1);
      EXPECT_EQ(after.tones, before.tones);
      EXPECT_EQ(after.toneEnd, before.toneEnd);
    } else {
      // The wait ends after its 10 ms, away or not, and time runs on.
      EXPECT_LT(wall_.now() - wallBefore, 20 * kMillisecond);
      EXPECT_TRUE(window_->settings().pauseWhenAway == false);
      sleepUntil(now() + 5 * kSecond);
      EXPECT_GE(read().ticks, before.ticks + 91u);
      // The tone of about 3.4 s has run out within the 5.5 s since it started.
      EXPECT_EQ(read().tones, 0u);  // the tone played out
    }
    EXPECT_FALSE(window_->away());
    // Called by hand so that the next case opens a fresh window; TearDown also removes the
    // temporary folder.
    TearDown();
  }
}

// Returns an empty picture if the file cannot be opened, which then fails the size checks.
Picture readPng(const std::filesystem::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Picture picture;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return picture;
  image.format = PNG_FORMAT_BGRA;
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  picture.pixels.resize(static_cast<std::size_t>(picture.width) * picture.height);
  png_image_finish_read(&image, nullptr, picture.pixels.data(), 0, nullptr);
  // On a little-endian host the BGRA bytes make each pixel 0xAARRGGBB; the mask drops the alpha.
  for (auto& p : picture.pixels) p &= 0xFFFFFF;
  return picture;
}

TEST_F(WindowTest, F12SavesThePictureEnlargedAndNamesItInTheTitleForTwoSeconds) {
  open();
  auto& m = machine();
  m.display.mode = 1;
  // A pattern that varies with i and with i / 80, so a misplaced pixel shows in the comparison.
  for (int i = 0; i < kVideoBytes; ++i) m.video[i] = static_cast<std::uint8_t>(i * 7 + i / 80);
  push(keyDown(SDLK_F12));
  // Two presses in the same instant, which must still give two files.
  push(keyDown(SDLK_F12));
  // A millisecond's wait lets the window handle both queued presses.
  sleepUntil(now() + kMillisecond);

  const auto shots = folder_ / "pictures" / "pelkaronde";
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(shots))
    files.push_back(entry.path());
  ASSERT_EQ(files.size(), 2u) << "the second screenshot of the same second has a name of its own";
  // The later one has the longer name (-2 added) unless a second began between the two.
  std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) {
    // Shorter names first, then by path, so files[1] is the second screenshot.
    return std::pair(a.string().size(), a) < std::pair(b.string().size(), b);
  });
  const std::string title = SDL_GetWindowTitle(window_->sdlWindow());
  EXPECT_NE(title.find(files[1].filename().string()), std::string::npos) << title;

  const Picture shown = renderDisplay(m, true);
  const Factors f = screenshotFactors(shown.width, shown.height, Aspect::monitor);
  EXPECT_EQ(f, (Factors{5, 6}));  // 1600 x 1200: 4:3 exactly
  for (const auto& file : files) {
    const Picture shot = readPng(file);
    ASSERT_EQ(shot.width, shown.width * f.x);
    ASSERT_EQ(shot.height, shown.height * f.y);
    for (int y = 0; y < shot.height; ++y) {
      for (int x = 0; x < shot.width; ++x) {
        // Each shot pixel is the shown pixel it enlarges: with factors {5, 6}, shot pixel (12, 13)
        // reads shown pixel (2, 2).
        ASSERT_EQ(shot.pixels[static_cast<std::size_t>(y) * shot.width + x],
                  shown.pixels[static_cast<std::size_t>(y / f.y) * shown.width + x / f.x])
            << file << " at " << x << "," << y;
      }
    }
  }
  // Past the two seconds for which the title names the file.
  sleepUntil(now() + 2100 * kMillisecond);
  EXPECT_STREQ(SDL_GetWindowTitle(window_->sdlWindow()), "PELKARONDE");
}

TEST_F(WindowTest, WithoutAPicturesFolderScreenshotsGoToThePlayersFolder) {
  // A folder that does not exist.
  setenv("XDG_PICTURES_DIR", (folder_ / "none").c_str(), 1);
  open();
  machine().gameDirectory = folder_ / "player";
  push(keyDown(SDLK_F12));
  sleepUntil(now() + kMillisecond);
  int pictures = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder_ / "player")) {
    // The comparison adds 1 for each PNG and 0 for anything else.
    pictures += entry.path().extension() == ".png";
  }
  EXPECT_EQ(pictures, 1);
}

TEST_F(WindowTest, KeysChangeFullScreenAndSoundAndTheChangesAreReported) {
  Settings settings;
  settings.volume = 55;
  Window& window = open(settings);
  Settings reported;
  unsigned what = 0;
  // Changes may be reported over several calls; the bits are gathered with OR.
  window.onChange([&](const Settings& s, unsigned changed) {
    reported = s;
    what |= changed;
  });
  push(keyDown(SDLK_F11));
  push(keyDown(SDLK_F12, KMOD_LCTRL));
  push(keyDown(SDLK_F12, KMOD_LALT));
  sleepUntil(now() + kMillisecond);
  EXPECT_EQ(what, unsigned{kChangedFullscreen | kChangedSound});
  EXPECT_TRUE(reported.fullscreen);
  // Ctrl+F12 took the volume from 55 to 65, while F11 and Alt+F12 turned on full screen and mute.
  EXPECT_EQ(reported.volume, 65);
  EXPECT_TRUE(reported.mute);
  // The window's own keys are never queued for the game.
  EXPECT_TRUE(machine().keyboard.keys.empty()) << "host keys reach the game";
}

}  // namespace
}  // namespace host::sdl
