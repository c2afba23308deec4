// Game controllers in the window (SDL's game controller API), any number at
// once, plugged in and out while the game runs: their buttons and left
// sticks named in the front ends' common terms and handed to
// host/controller_input, which moves the pointer and types the keys.
#pragma once

#include <SDL.h>

#include <functional>
#include <vector>

#include "host/kit/controller_buttons.hpp"
#include "host/kit/controller_input.hpp"
#include "host/kit/pointer_moves.hpp"
#include "host/sdl/device_watch.hpp"

namespace host::sdl {

class Controllers {
 public:
  // type: hands a key to the machine. Opens the controllers plugged in;
  // without SDL's controller support there are none, and the game plays on.
  Controllers(PointerMoves& moves, const ButtonUses& uses, std::function<void(Key)> type);
  ~Controllers();
  Controllers(const Controllers&) = delete;
  Controllers& operator=(const Controllers&) = delete;

  // Takes a controller's event; false for any other.
  bool handle(const SDL_Event& event);
  // Moves the pointer for the sticks, for the wall time since the last
  // move; `still`: the window is away, and nothing moves.
  void tick(Nanos wall, bool still);
  // The wall time of the next move, kForever while no stick is pushed.
  Nanos nextTick() const { return input_.nextTick(); }
  // The wall time by which SDL should look at the controllers again (their
  // buttons and sticks, and devices plugged in or out), kForever while there
  // is nothing to look for. tick() looks.
  Nanos nextLook() const;

  // How many controllers are open.
  std::size_t count() const { return pads_.size(); }

 private:
  struct Pad {
    SDL_GameController* controller;
    SDL_JoystickID id;
  };

  void open(int deviceIndex);
  void close(SDL_JoystickID id);
  // Tells the kit where each pad's left stick stands now.
  void readSticks();

  // SDL is asked to look at the controllers by tick(), not at every look at
  // the system's events: only while one is open, or for a while after the
  // system's input devices changed.
  void look(Nanos wall);

  ControllerInput input_;
  bool ready_ = false;
  std::vector<Pad> pads_;
  DeviceWatch devices_;
  bool devicesChanged_ = false;  // told by devices_, not yet looked at
  Nanos lookUntil_ = 0;          // wall time until which SDL looks for new devices
  Nanos lastLook_ = 0;
};

}  // namespace host::sdl
