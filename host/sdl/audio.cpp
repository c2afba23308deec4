#include "host/sdl/audio.hpp"

#include <iostream>

namespace host::sdl {
namespace {

constexpr int kWantedRate = 48000;
constexpr Uint16 kBlockFrames = 512;  // about 11 ms at 48 kHz

}  // namespace

Audio::Audio(std::function<Nanos()> clock) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    std::cerr << "pelkaronde: no sound: " << SDL_GetError() << "\n";
    return;
  }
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
  if (device_ == 0) {
    std::cerr << "pelkaronde: no sound: " << SDL_GetError() << "\n";
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  mixer_ = std::make_unique<Mixer>(have.freq, std::move(clock));
  speaker::connectAudio(true);
  SDL_PauseAudioDevice(device_, 0);
}

Audio::~Audio() {
  if (device_ == 0) return;
  speaker::connectAudio(false);
  SDL_CloseAudioDevice(device_);  // waits for the callback to finish
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void Audio::fill(void* self, Uint8* stream, int bytes) {
  auto* audio = static_cast<Audio*>(self);
  audio->mixer_->render(reinterpret_cast<float*>(stream), bytes / static_cast<int>(sizeof(float)));
}

}  // namespace host::sdl
