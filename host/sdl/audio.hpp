// The sound of the window front end: the speaker's entries played on the
// SDL audio device. Without a device the game goes on silently; the queue
// keeps host time either way, and the sound only follows it.
#pragma once

#include <SDL.h>

#include <functional>
#include <memory>

#include "host/sdl/mixer.hpp"

namespace host::sdl {

class Audio {
 public:
  // Opens the device and connects it to the speaker; clock gives host time.
  explicit Audio(std::function<Nanos()> clock);
  ~Audio();
  Audio(const Audio&) = delete;
  Audio& operator=(const Audio&) = delete;

  bool playing() const { return device_ != 0; }

 private:
  static void fill(void* self, Uint8* stream, int bytes);

  SDL_AudioDeviceID device_ = 0;
  std::unique_ptr<Mixer> mixer_;
};

}  // namespace host::sdl
