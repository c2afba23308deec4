// pelkaronde-tune: plays music strings on the sound device exactly as the
// game does, one argument after another; --beep rings the console bell.
// For listening to the game's tunes, and for recording them.
#include <chrono>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "host/pc/frontend.hpp"
#include "host/pc/host.hpp"
#include "host/pc/speaker.hpp"
#include "host/sdl/audio.hpp"
#include "host/sdl/settings.hpp"
#include "programs/options.hpp"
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
  // What to play, in order: music strings, and "" for a bell.
  std::vector<std::string> sequence;
  programs::CommandLine line(
      "pelkaronde-tune", "MUSIC...",
      "Play music strings on the sound device as the game plays them, one after another\n"
      "(with SDL_AUDIODRIVER=disk, record them).",
      0, -1);
  line.options.push_back({"beep", "", "ring the console bell here, between the music strings",
                          [&sequence](const std::string&) {
                            sequence.emplace_back();
                            return std::string();
                          }});
  line.takeOperand = [&sequence](const std::string& music) { sequence.push_back(music); };
  const programs::Reading reading =
      programs::readCommandLine(line, argc, argv, std::cout, std::cerr);
  if (reading.exitStatus) return *reading.exitStatus;
  if (sequence.empty()) {
    std::cerr << "pelkaronde-tune: nothing to play\n" << programs::usage(line);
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
      for (const std::string& music : sequence) {
        if (music.empty()) {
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
