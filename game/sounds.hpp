// The game's sound effects and tunes; each is silent while soundOff is 1.
#pragma once

namespace game {

// S: sound on or off.
void toggleSound();

void beepIfSound();
// A tone of the given frequency and length in clock ticks, unless sound is off.
void toneIfSound(int frequency, double ticks);

void startTune();  // the liquid is about to start
void blastTune();  // after the rings of a replacement blast
void crossTune();  // each cross passage and each cross bonus

}  // namespace game
