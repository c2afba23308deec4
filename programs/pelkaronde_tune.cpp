// pelkaronde-tune: plays music strings on the sound device exactly as the
// game does, one argument after another; "--beep" rings the console bell.
// For listening to the game's tunes, and for recording them.
#include <chrono>
#include <iostream>
#include <string>
#include <thread>

#include "host/frontend.hpp"
#include "host/sdl/audio.hpp"
#include "host/sdl/settings.hpp"
#include "host/speaker.hpp"
#include "services/music.hpp"
#include "services/program.hpp"
#include "services/tone_queue.hpp"

namespace {

// Real time without a window: waits are plain sleeps.
class RealTime final : public host::FrontEnd {
 public:
  host::Nanos now() override {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() -
                                                                start_)
        .count();
  }
  void sleepUntil(host::Nanos deadline, const std::function<bool()>& wake) override {
    while (!(wake && wake()) && now() < deadline) {
      std::this_thread::sleep_for(std::chrono::nanoseconds(
          std::min<host::Nanos>(deadline - now(), wake ? host::kMillisecond : deadline - now())));
    }
  }

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: pelkaronde-tune MUSIC... (--beep rings the bell)\n";
    return 2;
  }
  RealTime clock;
  host::attachFrontEnd(&clock);
  host::speaker::setRecording(false);
  int status = 0;
  {
    host::sdl::Audio audio([&clock] { return clock.now(); }, host::sdl::Settings::kDefaultVolume,
                           false);
    try {
      services::resetProgramState();
      for (int i = 1; i < argc; ++i) {
        const std::string music = argv[i];
        if (music == "--beep") {
          services::beep();
        } else {
          services::playMusic(music);
        }
      }
      services::waitToneQueueEmpty();
    } catch (const host::RuntimeError& error) {
      std::cerr << error.report() << "\n";
      status = 1;
    }
    // Let the device play out what it holds.
    clock.sleepUntil(clock.now() + 300 * host::kMillisecond, {});
  }
  host::attachFrontEnd(nullptr);
  return status;
}
