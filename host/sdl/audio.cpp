#include "host/sdl/audio.hpp"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "host/kit/volume.hpp"
#include "host/sdl/event_wait.hpp"

namespace host::sdl {
namespace {

constexpr int kWantedRate = 48000;
// Blocks of 30 ms at 48 kHz: the mixer plays host time a block and its
// slack later (see Mixer::kSlack), 50 ms in all, so a sound is heard within
// 50 ms of the picture that goes with it. The audio thread wakes about 33
// times a second while the device is open, which is only while there is
// something to hear (see kCloseAfter). A whole number of milliseconds, so
// that SDL's drivers that pace themselves by milliseconds (disk, dummy)
// keep the rate.
constexpr Uint16 kBlockFrames = 1440;
// Of quiet, before the device is closed (and SDL's audio thread with it).
constexpr auto kCloseAfter = std::chrono::nanoseconds(Mixer::kRestAfter);
constexpr Nanos kFadeLook = 5 * kMillisecond;  // while fading out: how often to look

// Whether ALSA has a sound card to open: without one, opening its default
// device only fills standard error with the library's own complaints (and
// sndio's, which plays through it).
bool alsaHasCard() {
  std::ifstream cards("/proc/asound/cards");
  std::string first;
  return cards && std::getline(cards, first) && first.find("no soundcards") == std::string::npos;
}

// The audio drivers worth trying, best first, unless the player named one
// (SDL_AUDIODRIVER): none that writes files or plays nothing, ALSA and sndio
// only with a card, OSS only with its device.
std::string driversToTry() {
  std::string list;
  for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i) {
    const std::string name = SDL_GetAudioDriver(i);
    if (name == "disk" || name == "dummy") continue;
    if ((name == "alsa" || name == "sndio") && !alsaHasCard()) continue;
    std::error_code error;
    if (name == "dsp" && !std::filesystem::exists("/dev/dsp", error)) continue;
    if (!list.empty()) list += ',';
    list += name;
  }
  return list;
}

}  // namespace

Audio::Audio(std::function<Nanos()> clock, int volume, bool mute) {
  const char* named = std::getenv("SDL_AUDIODRIVER");
  std::string drivers;
  if (named == nullptr || *named == '\0') {
    drivers = driversToTry();
    if (drivers.empty()) {
      std::cerr << "pelkaronde: no sound: no sound card and no sound server\n";
      return;
    }
    SDL_SetHint(SDL_HINT_AUDIODRIVER, drivers.c_str());
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    // SDL names only the last driver's failure; each of them failed.
    std::cerr << "pelkaronde: no sound: "
              << (drivers.empty()
                      ? std::string(SDL_GetError())
                      : "no sound card, and no sound server answered (tried " + drivers + ")")
              << "\n";
    return;
  }
  quietEvent_ = SDL_RegisterEvents(1);
  clock_ = std::move(clock);
  level_ = volumeLevel(volume, mute);
  if (!open()) {
    std::cerr << "pelkaronde: no sound: " << SDL_GetError() << "\n";
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  usable_ = true;
  speaker::connectAudio(true, [this] { wake(); });
}

void Audio::reconnect() {
  if (usable_) speaker::connectAudio(true, [this] { wake(); });
}

bool Audio::open() {
  // SDL is not asked to open a device while it closes one. The close is
  // long done unless a sound comes just after the device was let go.
  if (closer_.joinable()) closer_.join();
  SDL_AudioSpec want{};
  want.freq = kWantedRate;
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  want.samples = kBlockFrames;
  want.callback = &Audio::fill;
  want.userdata = this;
  SDL_AudioSpec have{};
  // The mixer works at whatever rate the device prefers; SDL converts the rest.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (device_ == 0) return false;
  // Opened paused. The mixer goes on from where it was, unless the device
  // came back at another rate (it is quiet then, so nothing is cut).
  if (!mixer_ || mixer_->sampleRate() != have.freq) {
    mixer_ = std::make_unique<Mixer>(have.freq, clock_);
    mixer_->setLevel(level_);
  }
  running_ = false;
  quietSince_ = std::chrono::steady_clock::now();
  return true;
}

Audio::~Audio() {
  if (!usable_) return;
  speaker::connectAudio(false);
  if (closer_.joinable()) closer_.join();
  if (device_ != 0) SDL_CloseAudioDevice(device_);  // waits for the callback to finish
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void Audio::setVolume(int volume, bool mute) {
  level_ = volumeLevel(volume, mute);
  if (mixer_ && !held_) mixer_->setLevel(level_);
}

void Audio::wake() {
  quiet_ = false;
  if (usable_ && !held_) run();
}

void Audio::run() {
  if (device_ == 0 && !open()) {
    // Gone since it was opened: silent from now on, as without a device.
    std::cerr << "pelkaronde: no sound: " << SDL_GetError() << "\n";
    usable_ = false;
    speaker::connectAudio(false);
    return;
  }
  if (running_) return;
  running_ = true;
  SDL_PauseAudioDevice(device_, 0);
}

void Audio::stop() {
  running_ = false;
  quietSince_ = std::chrono::steady_clock::now();
  SDL_PauseAudioDevice(device_, 1);
}

void Audio::rest() {
  if (device_ == 0) return;
  // Held: once faded out, the device stops here, and goes on from here.
  if (held_ && running_ && mixer_->level() == 0) stop();
  if (held_ && running_) return;
  if (running_) {
    // The device runs on through short silences, so that the mixer's
    // sample clock keeps time with host time from one sound to the next.
    if (!mixer_->silent() || speaker::audioWaiting()) {
      quiet_ = false;
      return;
    }
    if (!quiet_) {
      quiet_ = true;
      quietSince_ = std::chrono::steady_clock::now();
    }
  }
  if (std::chrono::steady_clock::now() - quietSince_ < kCloseAfter) return;
  // Looked at again with the callback held off: it may be taking an entry.
  SDL_LockAudioDevice(device_);
  const bool quiet = !running_ || (mixer_->silent() && !speaker::audioWaiting());
  SDL_UnlockAudioDevice(device_);
  if (!quiet) return;
  // Paused, the device no longer calls fill(), so a device opened again
  // meanwhile has the mixer to itself. Closing it waits for SDL's audio
  // thread to end its sleep, up to a block: another thread waits for that,
  // not the game.
  SDL_PauseAudioDevice(device_, 1);
  closeAside(device_);
  device_ = 0;
  running_ = false;
  quiet_ = false;
}

void Audio::closeAside(SDL_AudioDeviceID device) {
  closer_ = std::thread([device] { SDL_CloseAudioDevice(device); });
}

Nanos Audio::restIn() const {
  if (device_ == 0) return kForever;
  if (held_ && running_) return kFadeLook;
  // Sounding: the audio thread tells when it has played out (an event).
  if (running_ && !quiet_) return kForever;
  // Closed at the first wake of the program's after kCloseAfter of quiet (in
  // play it wakes every clock tick), and only woken for it when the program
  // sleeps on for as long again.
  const auto left = quietSince_ + 2 * kCloseAfter - std::chrono::steady_clock::now();
  return std::max<Nanos>(0, std::chrono::duration_cast<std::chrono::nanoseconds>(left).count());
}

void Audio::hold(bool on) {
  if (!usable_ || held_ == on) return;
  held_ = on;
  // A fade of a few milliseconds either way, so that nothing clicks; the
  // device stops once the fade is done (see rest).
  mixer_->setLevel(on ? 0 : level_);
  if (!on && (!mixer_->silent() || speaker::audioWaiting())) run();  // on from where it stopped
}

void Audio::fill(void* self, Uint8* stream, int bytes) {
  auto* audio = static_cast<Audio*>(self);
  audio->mixer_->render(reinterpret_cast<float*>(stream), bytes / static_cast<int>(sizeof(float)));
  // Played out: wake the program's thread once, so that it closes the
  // device after a while of quiet.
  if (!audio->mixer_->silent()) {
    audio->announced_.store(false);
  } else if (!audio->announced_.exchange(true)) {
    SDL_Event event{};
    event.type = audio->quietEvent_;
    SDL_PushEvent(&event);
    EventWait::wake();
  }
}

}  // namespace host::sdl
