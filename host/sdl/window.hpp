// The window front end: the game as people play it, in an SDL2 window.
// Host time follows the simulation's rules exactly: it moves only in the
// program's waits, by the same amounts, and input reaches the machine inside
// a wait, at the host instant at which the window takes it, as a play
// script's actions do. The window keeps host time in step with the wall
// clock by sleeping until the wall clock reaches it, so the same input at the
// same host instants gives the same game here and in the simulation. It shows
// a frame only when the picture changed. While the window is away (another
// window has the keyboard, or it is minimized) the wall clock it paces by
// stops and the emulated PC stands still, unless the player turned that off.
#pragma once

#include <SDL.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "host/kit/key_events.hpp"
#include "host/kit/pacer.hpp"
#include "host/kit/pause_clock.hpp"
#include "host/kit/pointer_grid.hpp"
#include "host/kit/pointer_map.hpp"
#include "host/kit/pointer_moves.hpp"
#include "host/kit/stage.hpp"
#include "host/pc/frontend.hpp"
#include "host/pc/render.hpp"
#include "host/sdl/controllers.hpp"
#include "host/sdl/event_wait.hpp"
#include "host/sdl/pointer_keys.hpp"
#include "host/sdl/scaler.hpp"
#include "host/sdl/settings.hpp"
#include "host/sdl/window_keys.hpp"

namespace host::sdl {

class Audio;

// The wall clock the window keeps host time by, and its way of waiting for
// the next event. Tests put a clock of their own in its place. now() is also
// read by the audio thread (see Window::soundClock).
class Wall {
 public:
  virtual ~Wall() = default;
  virtual Nanos now();
  // Waits up to `most` for an event; true with the event when one came. A
  // wait of a millisecond or more has looked at the system's events as it ends.
  virtual bool wait(SDL_Event& event, Nanos most);
  // The window's own wait for the system's events, where it has one.
  void setEventWait(EventWait* wait) { eventWait_ = wait; }

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  EventWait* eventWait_ = nullptr;
};

class Window final : public Stage {
 public:
  // wall: none for the real clock. Throws when no window can be opened.
  // Without SDL_VIDEODRIVER set, a display that only SDL's off-screen drivers
  // reach counts as none: the game would run on unseen.
  // source: where input comes from instead of the player, if anywhere.
  explicit Window(const Settings& settings, Wall* wall = nullptr, InputSource* source = nullptr);
  ~Window() override;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  Nanos now() override { return pacer_.now(); }
  void sleepUntil(Nanos deadline, const std::function<bool()>& wake) override;
  void pointerMovedByProgram() override;

  // The window manager's icon for the window; none when the picture is empty.
  void setIcon(const Picture& icon);
  // The sound to set the volume of and to hold while away; none without sound.
  void setAudio(Audio* audio);
  // Called with the settings as they are now and what of them the player
  // changed; geometry is reported once the window has kept still a moment.
  void onChange(std::function<void(const Settings&, unsigned)> remember);
  const Settings& settings() const { return settings_; }
  SDL_Window* sdlWindow() const { return window_; }
  // Whether host time stands still because the window is away.
  bool away() const { return away_.paused(); }
  // Shows a message in the title for a few seconds.
  void say(const std::string& message);
  // The game's grid, for the pointers that move a cell at a time.
  void setPointerGrid(const PointerGrid& grid) { pointerMoves_.setGrid(grid); }
  // Host time as last published, for other threads (the audio output).
  Nanos publishedNow() const { return pacer_.publishedNow(); }
  // For the audio thread: the host instant the wall clock has reached, which
  // host time catches up with as the program wakes, where publishedNow()
  // stands still while the program sleeps. Host time as published while the
  // window is away or a replay is paced at another speed.
  Nanos soundClock() const;

  // ---- for replays watched and games resumed (host/stage.hpp) ----
  void setSource(InputSource* source) override;
  void setPace(Pace* pace) override;
  void restart() override;
  void holdStill(Nanos most) override;
  void setTitle(const std::string& title) override;
  void setKeyHook(std::function<bool(const StageKey&)> keys) override {
    keyHook_ = std::move(keys);
  }
  // Every event goes to `hook` first; those it returns true for go no further.
  void setEventHook(std::function<bool(const SDL_Event&)> hook) { eventHook_ = std::move(hook); }

 private:
  class Pacing;

  // The host instant the wall clock has reached, and the wall time until it
  // reaches host instant t (kForever while away).
  Nanos reached() const;
  Nanos wallUntil(Nanos t) const;
  void take(const Input& input) { pacer_.take(input); }
  bool pumpEvents(bool force);
  void sleepOnWall(Nanos target);
  // The wall's wait, noting when it looked at the system's events.
  bool waitOnWall(SDL_Event& event, Nanos most);
  // Tells soundClock() how far host time at the wall clock is behind the wall.
  void publishWall();
  void handle(const SDL_Event& event);
  void handleWindowEvent(const SDL_WindowEvent& event);
  void handleKeyDown(const SDL_KeyboardEvent& key);
  void hostKey(WindowKey key);
  void handleMotion(const SDL_MouseMotionEvent& motion);
  // The pointer in driver units, with the moves taken but not yet delivered.
  Point pointerAt() const;
  void toggleFullscreen();
  void changeVolume(int step, bool toggleMute);
  void screenshot();
  void changed(unsigned what);
  void goAway(bool away);
  PointerGeometry pointerGeometry() const;
  void presentIfDue();
  void present(bool blinkOn);
  void show(Band band);
  void outputSize(int& width, int& height) const;
  SDL_Rect pictureRect() const;
  Nanos waitFor(Nanos target) const;
  void wallWork();

  Wall ownWall_;
  Wall* wall_;
  InputSource* source_;
  Pace* pace_ = nullptr;
  std::function<bool(const SDL_Event&)> eventHook_;
  std::function<bool(const StageKey&)> keyHook_;
  std::string title_ = "PELKARONDE";
  // Host time, kept by the simulation's rules on the wall clock.
  std::unique_ptr<Pacing> pacing_;
  Pacer pacer_;
  Nanos lastPump_ = 0;                      // wall time events were last taken
  std::atomic<Nanos> wallAhead_{kForever};  // wall time less reached(); kForever: none
  Settings settings_;
  std::function<void(const Settings&, unsigned)> remember_;
  Audio* audio_ = nullptr;
  SDL_Window* window_ = nullptr;
  std::unique_ptr<EventWait> eventWait_;
  // With a GPU, a renderer and the frame in a texture; without, the
  // window's own pixels (renderer_ is none).
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  Scaler scaler_;
  Picture picture_;               // the display's picture, drawn anew into the same pixels
  Nanos lastLook_ = -kSecond;     // wall time the picture was last compared with the one shown
  Nanos lastPresent_ = -kSecond;  // wall time a frame was last shown
  ShownPicture shownPicture_;
  bool dirtyWindow_ = true;
  KeyboardInput keyboard_;
  // The pointer moved without a mouse: by game controllers and the pointer keys.
  PointerMoves pointerMoves_;
  Controllers controllers_;
  PointerKeys pointerKeys_;
  // Where the program last put the player's pointer: the motion that this
  // move itself causes is not taken for the player's.
  std::optional<Point> warpedTo_;

  // The wall clock the window paces host time by: it stands still while the
  // window is away, and is held back when host time falls too far behind.
  bool focusLost_ = false;
  bool minimized_ = false;
  PauseClock away_;

  Nanos titleUntil_ = kForever;  // wall time at which a message leaves the title
  unsigned unsaved_ = 0;         // changes waiting to be remembered
  Nanos rememberAt_ = kForever;  // wall time at which they are
};

}  // namespace host::sdl
