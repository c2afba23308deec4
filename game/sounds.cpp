#include "game/sounds.hpp"

#include <string>

#include "game/state.hpp"
#include "services/music.hpp"

namespace game {
namespace {

// Tunes are played as "o0 X" and a reference to the tune's own string, so the
// octave is set first and the tune's MB lets the game go on while it sounds.
void tune(const char* prefix, const std::string& music) {
  if (soundOff == 0) services::playMusic(prefix + services::musicReference(music));
}

const std::string kStartTune = "MBL8FEFEFEFEFEFE";
const std::string kBlastTune = "MBL10CDCDCDCD";
const std::string kCrossTune = "MBL16CDEFGAB";

}  // namespace

void beepIfSound() {
  if (soundOff == 0) services::beep();
}

void toneIfSound(int frequency, double ticks) {
  if (soundOff == 0) services::playTone(frequency, ticks);
}

void startTune() {
  tune("O0 X", kStartTune);
}
void blastTune() {
  tune("o0 X", kBlastTune);
}
void crossTune() {
  tune("o0 X", kCrossTune);
}

void toggleSound() {
  if (soundOff == 1) {
    soundOff = 0;
  } else if (soundOff == 0) {
    soundOff = 1;
  }
}

}  // namespace game
