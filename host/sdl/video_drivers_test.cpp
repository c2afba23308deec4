/*
 * Checks case by case whether leaveOutUnreachableVideoDrivers sets the video-driver hint to SDL's
 * list without Wayland. Variable sets or unsets the three environment variables for each case and
 * restores them after it.
 */
#include "host/sdl/video_drivers.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace host::sdl {
namespace {

// Sets or unsets an environment variable for the test's length.
class Variable {
 public:
  // Keeps a copy of the old value, if there was one, so the destructor can put it back; a null
  // value unsets the variable.
  Variable(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~Variable() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(VideoDrivers, WaylandIsLeftOutOnlyWhereItCannotBeReached) {
  struct Case {
    const char* name;
    const char* videoDriver;
    const char* runtimeDir;
    const char* waylandDisplay;
    const char* expected;  // the hint's value; null: not set
  };
  // The expected hint is SDL's drivers in SDL's order, without wayland, joined by commas, built
  // the same way the code under test builds it.
  std::string others;
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
    const std::string name = SDL_GetVideoDriver(i);
    if (name == "wayland") continue;
    others += (others.empty() ? "" : ",") + name;
  }
  const Case cases[] = {
      {"no runtime folder", nullptr, nullptr, "wayland-0", others.c_str()},
      {"an empty runtime folder", nullptr, "", nullptr, others.c_str()},
      {"a runtime folder", nullptr, "/run/user/1000", nullptr, nullptr},
      {"a socket by its full path", nullptr, nullptr, "/run/user/1000/wayland-0", nullptr},
      {"a driver named by the player", "wayland", nullptr, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Variable driver("SDL_VIDEODRIVER", c.videoDriver);
    const Variable runtime("XDG_RUNTIME_DIR", c.runtimeDir);
    const Variable wayland("WAYLAND_DISPLAY", c.waylandDisplay);
    // Cleared before each case so that a hint left by the case before is not read as this one's.
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    leaveOutUnreachableVideoDrivers();
    const char* hint = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    // A variable of the hint's name reads as the hint: what the player named.
    if (c.expected == nullptr) {
      // A null hint compares as empty, which matches a case where no driver is named.
      EXPECT_EQ(hint == nullptr ? std::string() : std::string(hint),
                c.videoDriver == nullptr ? "" : c.videoDriver);
    } else {
      ASSERT_NE(hint, nullptr);
      EXPECT_EQ(std::string(hint), c.expected);
      EXPECT_EQ(std::string(hint).find("wayland"), std::string::npos);
    }
  }
  // Leaves no hint behind for later tests.
  SDL_ResetHint(SDL_HINT_VIDEODRIVER);
}

}  // namespace
}  // namespace host::sdl
