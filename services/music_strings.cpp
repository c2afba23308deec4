// playMusic: the music-string interpreter. Commands are read left to right;
// spaces and tabs between them are skipped and letters count as capitals.
#include <cstdint>
#include <string_view>

#include "services/errors.hpp"
#include "services/music.hpp"
#include "services/music_references.hpp"
#include "services/music_timing.hpp"
#include "services/tone_queue.hpp"

namespace services {

// Shared by every call and nesting level: a referenced text's commands hold for the rest of the
// outer string and later strings.
MusicState musicState;

namespace {

constexpr std::string_view kPlace = "playMusic";
// X commands may nest this deep; a text that refers to itself stops here
// instead of recursing without end.
constexpr int kDeepestNesting = 16;
// N n plays octave (n - 1) / 12, step (n - 1) % 12, so N84 is octave 6, step 11.
constexpr int kMostNoteNumber = 84;

[[noreturn]] void illegal() {
  fail(kIllegalFunctionCall, kPlace);
}

// Reads a text that must outlive it; past the end peek gives '\0', so checks there see no digit,
// sign or dot.
struct Reader {
  const std::string& text;
  std::size_t at = 0;

  bool atEnd() const { return at >= text.size(); }
  char peek() const {
    if (atEnd()) return '\0';
    const char c = text[at];
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  char take() {
    const char c = peek();
    ++at;
    return c;
  }

  // A number of up to four digits (a fifth only where the text ends), or -1
  // when no digit follows.
  std::int32_t number() {
    const std::size_t first = at;
    std::int32_t value = 0;
    // Reading stops after six digits, so a long run of digits cannot overflow.
    while (!atEnd() && peek() >= '0' && peek() <= '9' && at - first < 6) {
      value = value * 10 + (take() - '0');
    }
    const std::size_t digits = at - first;
    if (digits == 0) return -1;
    // T00120 at the end of the text reads as 120, but T00120C and T000120 are refused.
    if (digits > 5 || (digits == 5 && !atEnd())) illegal();
    return value;
  }

  // A number that must be there and lie within lowest-highest.
  std::int32_t numberWithin(std::int32_t lowest, std::int32_t highest) {
    const std::int32_t n = number();
    // A missing number reads as -1, below every lowest bound used here, so a bare L, O, T, P or N
    // is refused.
    if (n < lowest || n > highest) illegal();
    return n;
  }

  int dots() {
    int n = 0;
    while (peek() == '.') {
      ++at;
      ++n;
    }
    return n;
  }
};

void queueUnits(int frequency, std::int32_t units) {
  queueTone(frequency, unitsToTicks(units));
}

void queueNote(int octave, int step, std::int32_t units) {
  const Articulated parts = articulate(units, musicState.articulation);
  queueUnits(noteFrequency(octave, step), parts.sounding);
  // The silent part is queued only when there is one, so a note can take a single entry.
  if (parts.silent > 0) queueUnits(0, parts.silent);
}

std::int32_t withDots(std::int32_t units, int dots) {
  const std::int32_t total = dottedUnits(units, dots);
  if (total > kMostUnits) illegal();
  return total;
}

// Steps from C of the seven note letters.
int letterStep(char letter) {
  constexpr int kSteps[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  return kSteps[letter - 'A'];
}

void note(Reader& r, char letter) {
  int step = letterStep(letter);
  const char sign = r.peek();
  if (sign == '#' || sign == '+') {
    if (letter == 'B' || letter == 'E') illegal();
    ++step;
    ++r.at;
  } else if (sign == '-') {
    if (letter == 'C' || letter == 'F') illegal();
    --step;
    ++r.at;
  }
  std::int32_t length = r.number();
  if (length == -1) {
    length = musicState.length;
  } else if (length < 1 || length > 64) {
    illegal();
  }
  const int dots = r.dots();
  // Dots lengthen the whole note before articulation divides it.
  queueNote(musicState.octave, step, withDots(noteUnits(musicState.tempo, length), dots));
}

void modeCommand(Reader& r) {
  // At the end take() gives '\0', so a bare M is refused; the letter must follow M directly.
  switch (r.take()) {
    case 'F':
      musicState.background = false;
      break;
    case 'B':
      musicState.background = true;
      break;
    case 'L':
      musicState.articulation = kLegato;
      break;
    case 'N':
      musicState.articulation = kNormal;
      break;
    case 'S':
      musicState.articulation = kStaccato;
      break;
    default:
      illegal();
  }
}

void play(const std::string& text, int depth);

// A short reference is illegal, a wrong type code or unknown handle a type mismatch, and depth is
// checked last, so a self-referring text fails as too deep.
void substring(Reader& r, int depth) {
  if (r.text.size() - r.at < 3) illegal();
  const auto* bytes = reinterpret_cast<const unsigned char*>(r.text.data() + r.at);
  if (bytes[0] != kStringTypeCode) fail(kTypeMismatch, kPlace);
  const std::string* referenced =
      referencedMusic(static_cast<std::uint16_t>(bytes[1] | bytes[2] << 8));
  if (referenced == nullptr) fail(kTypeMismatch, kPlace);
  if (depth + 1 > kDeepestNesting) illegal();
  // Moving past the three bytes first lets the outer string resume right after the reference.
  r.at += 3;
  play(*referenced, depth + 1);
}

void play(const std::string& text, int depth) {
  Reader r{text};
  while (!r.atEnd()) {
    const char c = r.take();
    switch (c) {
      case ' ':
      case '\t':
        break;
      case 'A':
      case 'B':
      case 'C':
      case 'D':
      case 'E':
      case 'F':
      case 'G':
        note(r, c);
        break;
      case 'L':
        musicState.length = r.numberWithin(1, 64);
        break;
      case 'O':
        musicState.octave = r.numberWithin(0, 6);
        break;
      case 'T':
        musicState.tempo = r.numberWithin(32, 255);
        break;
      case 'M':
        modeCommand(r);
        break;
      case 'P': {
        const std::int32_t length = r.numberWithin(1, 64);
        queueUnits(0, withDots(noteUnits(musicState.tempo, length), r.dots()));
        break;
      }
      case 'N': {
        const std::int32_t n = r.numberWithin(0, kMostNoteNumber);
        const std::int32_t units = noteUnits(musicState.tempo, musicState.length);
        if (n == 0) {
          queueUnits(0, units);
        } else {
          // N takes the current length and no dots, so N1. is refused at the dot.
          queueNote((n - 1) / 12, (n - 1) % 12, units);
        }
        break;
      }
      case '<':
        // < and > stop at octaves 0 and 6 instead of being refused.
        if (musicState.octave > 0) --musicState.octave;
        break;
      case '>':
        if (musicState.octave < 6) ++musicState.octave;
        break;
      case 'X':
        substring(r, depth);
        break;
      default:
        illegal();
    }
  }
}

}  // namespace

void playMusic(const std::string& music) {
  play(music, 0);
  startToneQueue();
  // The mode is read after interpreting, so an MB or MF in this string decides whether the call
  // waits.
  if (!musicState.background) waitToneQueueEmpty();
}

}  // namespace services
