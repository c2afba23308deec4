// The window front end: the game as people play it, in an SDL2 window, in
// real time. It sleeps whenever the program waits and shows a frame only
// when the picture changed.
#pragma once

#include <SDL.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "host/frontend.hpp"
#include "host/sdl/keyboard_input.hpp"
#include "host/sdl/pointer_map.hpp"
#include "host/sdl/scaler.hpp"

namespace host::sdl {

class Window final : public FrontEnd {
 public:
  Window();
  ~Window() override;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  Nanos now() override;
  void sleepUntil(Nanos deadline, const std::function<bool()>& wake) override;
  void pace(Nanos ns) override;
  Nanos pollInstant() const override { return kMillisecond; }
  void idle(Nanos deadline) override;
  void pointerMovedByProgram() override;
  void bell() override;

  // The local time of day now, for the time-of-day clock at start-up.
  static Nanos localTimeOfDay();

 private:
  void handle(const SDL_Event& event);
  void handleKeyDown(const SDL_KeyboardEvent& key);
  void handleMotion(const SDL_MouseMotionEvent& motion);
  PointerGeometry pointerGeometry() const;
  void presentIfDue(Nanos t);
  bool pictureChanged(bool blinkOn) const;
  void present(bool blinkOn);
  SDL_Rect pictureRect() const;
  Nanos nextWake(Nanos t, Nanos deadline) const;

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SharpScaler scaler_;
  std::chrono::steady_clock::time_point start_;
  Nanos paceTarget_ = 0;
  Nanos lastIdle_ = -kSecond;
  int idleRun_ = 0;
  Nanos lastEvent_ = -kSecond;
  Nanos lastLook_ = -kSecond;  // when the picture was last compared with the one shown
  bool shown_ = false;
  bool lastBlink_ = false;
  std::array<std::uint8_t, kVideoBytes> shownVideo_{};
  std::array<std::uint8_t, kTextPageBytes> shownText_{};
  Display shownDisplay_;
  bool dirtyWindow_ = true;
  KeyboardInput keyboard_;
  // Where the program last put the player's pointer: the motion that this
  // move itself causes is not taken for the player's.
  std::optional<Point> warpedTo_;
};

}  // namespace host::sdl
