// The sound of the window front end: the speaker's entries played on the
// SDL audio device. Without a device the game goes on silently; the queue
// keeps host time either way, and the sound only follows it.
//
// The device runs while there is something to hear and through the short
// silences between sounds, so that every entry sounds at its own instant.
// After Mixer::kRestAfter of quiet it is closed, and with it SDL's audio
// thread, and opened again by the next entry. While the window is away it fades out
// and stops where it is, and goes on from there when the window is back.
#pragma once

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "host/kit/mixer.hpp"

namespace host::sdl {

class Audio {
 public:
  // Opens the device and connects it to the speaker; clock gives host time.
  // Without a device, says why in one line on standard error.
  Audio(std::function<Nanos()> clock, int volume, bool mute);
  ~Audio();
  Audio(const Audio&) = delete;
  Audio& operator=(const Audio&) = delete;

  bool playing() const { return usable_; }
  // Connects the speaker again after the machine was reset, which lets go of it.
  void reconnect();

  // Volume 0-100, at the level every front end gives it (host/volume);
  // muted, nothing is heard whatever the volume.
  void setVolume(int volume, bool mute);
  // Held, the device stops where it is and goes on from there when let go.
  void hold(bool on);
  // From the program's thread whenever it waits: stops the device once it
  // has faded out while held, and closes it after a while of quiet.
  void rest();
  // How long until rest() has something to do again; kForever when only
  // the audio thread can tell (it then pushes an event).
  Nanos restIn() const;

 private:
  static void fill(void* self, Uint8* stream, int bytes);
  bool open();
  void wake();
  void run();
  void stop();
  // Closes a paused device on a thread of its own.
  void closeAside(SDL_AudioDeviceID device);

  std::function<Nanos()> clock_;
  float level_ = 0;
  bool usable_ = false;  // a device opened once, and may open again
  SDL_AudioDeviceID device_ = 0;
  std::chrono::steady_clock::time_point quietSince_;
  std::unique_ptr<Mixer> mixer_;
  Uint32 quietEvent_ = 0;               // pushed by the audio thread when the sound has ended
  std::atomic<bool> announced_{false};  // that event was pushed for this silence
  bool running_ = false;                // the device asks for samples
  bool quiet_ = false;                  // running, with nothing left to play since quietSince_
  bool held_ = false;
  std::thread closer_;  // closing the device last closed
};

}  // namespace host::sdl
