// A wall clock for tests of the window: it moves only while the window
// waits, so what a test sees never depends on how fast the machine runs.
// A wait moves it on by what the window asked for, or less: to the next
// event the test planned, or by at most `longestWait` (so that `afterWait`
// gets its turn, as a player watching the screen does). `overrun` makes a
// wait end later than asked, as on a slow machine.
#pragma once

#include <SDL.h>

#include <algorithm>
#include <functional>
#include <map>

#include "host/sdl/window.hpp"

namespace play {

class VirtualWall final : public host::sdl::Wall {
 public:
  host::Nanos now() override { return t_; }

  bool wait(SDL_Event& event, host::Nanos most) override {
    if (SDL_PollEvent(&event) != 0) return true;
    host::Nanos until = t_ + std::min(most, longestWait);
    if (!planned_.empty() && planned_.begin()->first < until) until = planned_.begin()->first;
    if (overrun) until += overrun();
    t_ = std::max(t_, until);
    while (!planned_.empty() && planned_.begin()->first <= t_) {
      SDL_PushEvent(&planned_.begin()->second);
      planned_.erase(planned_.begin());
    }
    if (afterWait) afterWait();
    return SDL_PollEvent(&event) != 0;
  }

  // The event goes into SDL's queue once the wall clock reaches `at`.
  void plan(host::Nanos at, const SDL_Event& event) { planned_.emplace(at, event); }

  host::Nanos longestWait = host::kForever;
  std::function<void()> afterWait;
  std::function<host::Nanos()> overrun;

 private:
  host::Nanos t_ = 0;
  std::multimap<host::Nanos, SDL_Event> planned_;
};

}  // namespace play
