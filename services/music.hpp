// The PC speaker's services: tones, music strings and the console bell. All
// of them feed one queue of tones and silences (services/tone_queue.hpp).
#pragma once

#include <string>

namespace services {

// What a music string leaves behind for the next one: set once when the
// program starts and never reset, so a tempo or mode set by one tune holds
// for every later tune.
struct MusicState {
  int tempo = 120;          // quarter notes a minute, 32-255
  int length = 4;           // default note length: 1 whole, 4 quarter ... 64
  int octave = 4;           // 0-6
  int articulation = 3;     // 1 legato, 2 staccato, 3 normal
  bool background = false;  // true: calls return while the music sounds
};

inline constexpr int kLegato = 1;
inline constexpr int kStaccato = 2;
inline constexpr int kNormal = 3;

extern MusicState musicState;

// Interprets a music string and queues its notes and pauses; in the
// foreground it returns once the queue has run empty.
void playMusic(const std::string& music);

// Queues one tone of frequency Hz (0 for a silence) lasting duration clock
// ticks of 1/18.2 s; a duration of 0 silences the speaker and empties the
// queue. In the foreground it first waits until the queue has run empty.
void playTone(int frequency, double duration);

// Waits until the queue has run empty, then sounds the console bell.
void beep();

// The three characters that follow an X command to play the given text in
// its place: type code 3 (a string) and a two-byte handle. The same text
// always gets the same handle.
std::string musicReference(const std::string& tune);

}  // namespace services
