#include "host/sim/compact_recording.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "host/kit/setting_lines.hpp"
#include "host/sim/recorder.hpp"
#include "host/sim/script.hpp"
#include "host/sim/script_words.hpp"

namespace host::sim {
namespace {

[[noreturn]] void refuse(const std::string& why) {
  throw ScriptError("compact recording: " + why);
}

[[noreturn]] void refuse(const char* why) {
  refuse(std::string(why));
}

// What a line of the text is; its values come from the streams named.
enum class Line : std::uint8_t {
  Empty = 0,
  Bytes = 1,       // numbers: byte count; bytes: the line as it is
  Format = 2,      // numbers: the version: formatLine
  Note = 3,        // kRecordingNote, two lines
  Start = 4,       // codes: hours, minutes, seconds, hundredths: startLine
  File = 5,        // numbers: the name's byte count; bytes: the name; numbers: 0
                   // for no file, else 1 + its byte count; bytes: its bytes
  End = 6,         // times: the step to it: endLine
  FinalScore = 7,  // numbers: zigzag score, zigzag level: finalScoreLine
  // From layout 2 on:
  MadeBy = 8,  // numbers: the version's byte count; bytes: the version;
               // numbers: the rules; bytes: the data digest, 4: madeByLine
  Check = 9,   // times: the step to it from the input before; numbers: the
               // level; codes: the kind (checkCode); bytes: the digest, 8:
               // checkLine
  // An `at` line: this plus the action's code (actionCode). times: the step
  // to it; then, by kind, key: codes: character, scan code; mouse: moves:
  // x, y; click, press, release: codes: the button; quit: nothing; an
  // action that writes a file: numbers: byte count; bytes: its words
  // after the action's word.
  At = 64,
};
static_assert(static_cast<int>(Line::At) + kActionCodes <= 256);

enum Stream { kLines, kTimes, kMoves, kCodes, kNumbers, kBytes, kStreams };
constexpr const char* kStreamNames[kStreams] = {"lines", "times",   "moves",
                                                "codes", "numbers", "bytes"};

// Time units: 10^unit ns.
constexpr int kMostUnit = 6;
constexpr Nanos kUnits[kMostUnit + 1] = {1, 10, 100, 1'000, 10'000, 100'000, 1'000'000};
// In place of a unit (from layout 2 on): each time in whole milliseconds
// and the nanoseconds past them, two varints a step: the milliseconds from
// those of the time it steps from, then the nanoseconds. A recording's
// pointer moves fall on round instants and its keys anywhere: the moves'
// steps then take a byte or two that deflate well, and only the keys'
// nanoseconds cost.
constexpr std::uint8_t kInMilliseconds = 7;

// The pointer's coordinates, as a `mouse` line has them.
constexpr long long kLeastCoordinate = -32768, kMostCoordinate = 32767;

std::uint64_t zigzag(long long n) {
  return n < 0 ? ~(static_cast<std::uint64_t>(n) << 1) : static_cast<std::uint64_t>(n) << 1;
}

long long unzigzag(std::uint64_t n) {
  return (n & 1) != 0 ? static_cast<long long>(~(n >> 1)) : static_cast<long long>(n >> 1);
}

void putVarint(std::string& out, std::uint64_t n) {
  while (n >= 0x80) {
    out += static_cast<char>((n & 0x7F) | 0x80);
    n >>= 7;
  }
  out += static_cast<char>(n);
}

void putByte(std::string& out, unsigned n) {
  out += static_cast<char>(n);
}

// A refusal naming a number: built only when it is made.
[[noreturn]] void refuse(const char* before, std::uint64_t n, const char* after) {
  refuse(before + std::to_string(n) + after);
}

// Reads one stream, refusing to read past its end.
struct Reader {
  std::string_view bytes;
  const char* name = "";
  std::size_t at = 0;

  bool done() const { return at == bytes.size(); }
  std::size_t left() const { return bytes.size() - at; }
  [[noreturn]] void cutShort() const { refuse(std::string("its ") + name + " end early"); }

  std::uint8_t byte() {
    if (done()) cutShort();
    return static_cast<std::uint8_t>(bytes[at++]);
  }

  std::uint64_t varint() {
    std::uint64_t n = 0;
    for (int shift = 0;; shift += 7) {
      const std::uint8_t b = byte();
      if (shift == 63 && b > 1) refuse(std::string("a number in its ") + name + " is too large");
      n |= static_cast<std::uint64_t>(b & 0x7F) << shift;
      if ((b & 0x80) == 0) return n;
    }
  }

  std::string_view take(std::uint64_t count) {
    if (count > left()) cutShort();
    const std::string_view part = bytes.substr(at, static_cast<std::size_t>(count));
    at += static_cast<std::size_t>(count);
    return part;
  }
};

// The layout's version of a compact recording's head.
std::uint8_t checkHead(std::string_view head) {
  if (head.size() < kCompactHeadBytes || head.substr(0, kCompactMagic.size()) != kCompactMagic) {
    refuse("it does not begin as one");
  }
  const auto version = static_cast<std::uint8_t>(head[kCompactMagic.size()]);
  if (version < kFirstCompactVersion || version > kCompactVersion) {
    refuse("its layout is of version " + std::to_string(version) + "; this program reads version " +
           std::to_string(kCompactVersion) + " and those before");
  }
  return version;
}

// A digest of `bytes` bytes, most significant first.
std::uint64_t digestBytes(std::string_view bytes) {
  std::uint64_t value = 0;
  for (const char c : bytes) value = value << 8 | static_cast<std::uint8_t>(c);
  return value;
}

void putDigest(std::string& out, std::uint64_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out += static_cast<char>(value >> (8 * i) & 0xFF);
}

// Writes the text of an inflated body, a line at a time.
class Decoder {
 public:
  explicit Decoder(std::uint8_t layout) : layout_(layout) {}
  std::string text(std::string_view body);

 private:
  void room(std::uint64_t more) const;
  void add(std::string_view line);
  // Bytes that stand on a line of their own: no newline among them.
  std::string_view inLine();
  Nanos step(Nanos from);
  void move(long long& coordinate);
  void file();
  void madeBy();
  void check();
  void input(ActionKind kind);

  std::uint8_t layout_;
  Reader streams_[kStreams];
  std::string text_;
  Nanos unit_ = 1;
  bool inMilliseconds_ = false;  // kInMilliseconds, not unit_
  Nanos previous_ = 0;           // the last input's instant
  long long x_ = 0, y_ = 0;      // the pointer
  std::size_t inputs_ = 0;
};

void Decoder::room(std::uint64_t more) const {
  if (more > kMostScriptBytes - text_.size())
    refuse("its text is larger than ", kMostScriptBytes >> 20, " MiB");
}

void Decoder::add(std::string_view line) {
  room(line.size() + 1);
  text_ += line;
  text_ += '\n';
}

std::string_view Decoder::inLine() {
  const std::string_view part = streams_[kBytes].take(streams_[kNumbers].varint());
  if (part.find('\n') != std::string_view::npos) refuse("a line of it holds a newline");
  return part;
}

Nanos Decoder::step(Nanos from) {
  const std::uint64_t n = streams_[kTimes].varint();
  if (inMilliseconds_) {
    const std::uint64_t past = streams_[kTimes].varint();
    const auto ms = static_cast<std::uint64_t>(from / kMillisecond);
    if (n > static_cast<std::uint64_t>(kLatestMillisecond) - ms) {
      refuse("a time past the latest a script may name (", kLatestMillisecond, " ms)");
    }
    if (past >= static_cast<std::uint64_t>(kMillisecond)) refuse("a time's nanoseconds past 1 ms");
    const Nanos t = static_cast<Nanos>(ms + n) * kMillisecond + static_cast<Nanos>(past);
    if (t < from) refuse("a time before the one it steps from");
    if (t > kLatest) {
      refuse("a time past the latest a script may name (", kLatestMillisecond, " ms)");
    }
    return t;
  }
  if (n > static_cast<std::uint64_t>((kLatest - from) / unit_)) {
    refuse("a time past the latest a script may name (", kLatestMillisecond, " ms)");
  }
  return from + static_cast<Nanos>(n) * unit_;
}

void Decoder::move(long long& coordinate) {
  const long long by = unzigzag(streams_[kMoves].varint());
  if (by < kLeastCoordinate - kMostCoordinate || by > kMostCoordinate - kLeastCoordinate ||
      coordinate + by < kLeastCoordinate || coordinate + by > kMostCoordinate) {
    refuse("the pointer moves beyond ", kMostCoordinate, "");
  }
  coordinate += by;
}

void Decoder::file() {
  const std::string_view name = inLine();
  if (!isDosName(name)) refuse("a file of the player's with no DOS name");
  StartFile file{std::string(name), std::nullopt};
  const std::uint64_t size = streams_[kNumbers].varint();
  if (size > 0) {
    if (size - 1 > kMostStartFileBytes) {
      refuse("file " + file.name + " is larger than the game reads (" +
             std::to_string(kMostStartFileBytes) + " bytes)");
    }
    room(2 * (size - 1));
    file.bytes = std::string(streams_[kBytes].take(size - 1));
  }
  add(fileLine(file));
}

void Decoder::madeBy() {
  MadeBy made;
  made.version = std::string(inLine());
  if (!isVersionWord(made.version)) refuse("its made-by line names no version");
  const std::uint64_t rules = streams_[kNumbers].varint();
  if (rules > 999'999'999) refuse("its rules' version is too large");
  made.rules = static_cast<long long>(rules);
  made.data = static_cast<std::uint32_t>(digestBytes(streams_[kBytes].take(kDataDigits / 2)));
  add(madeByLine(made));
}

void Decoder::check() {
  Check c;
  c.at = step(previous_);
  const std::uint64_t level = streams_[kNumbers].varint();
  if (level > static_cast<std::uint64_t>(kMostLevel)) refuse("a check of level ", level, "");
  c.level = static_cast<int>(level);
  const std::uint8_t code = streams_[kCodes].byte();
  const auto kind = checkCoded(code);
  if (!kind) refuse("a check of unknown kind ", code, "");
  c.kind = *kind;
  c.digest = digestBytes(streams_[kBytes].take(kCheckDigits / 2));
  add(checkLine(c));
}

void Decoder::input(ActionKind kind) {
  if (++inputs_ > kMostActions) refuse("more than ", kMostActions, " actions");
  previous_ = step(previous_);
  Action a;
  a.at = previous_;
  a.kind = kind;
  Reader& codes = streams_[kCodes];
  switch (kind) {
    case ActionKind::Key:
      a.key.character = codes.byte();
      a.key.scan = codes.byte();
      break;
    case ActionKind::Mouse:
      move(x_);
      move(y_);
      a.x = static_cast<int>(x_);
      a.y = static_cast<int>(y_);
      break;
    case ActionKind::Click:
    case ActionKind::Press:
    case ActionKind::Release:
      a.button = codes.byte();
      if (a.button > 2) refuse("a button of number ", a.button, "");
      break;
    case ActionKind::Quit:
      break;
    case ActionKind::Shot:
    case ActionKind::Video:
    case ActionKind::Text:
    case ActionKind::Tones:
    case ActionKind::State:
    case ActionKind::Save: {
      std::string words(actionWord(kind));
      words += ' ';
      words += inLine();
      add(atLine(a.at, words));
      return;
    }
  }
  add(atLine(a.at, inputWords(a)));
}

std::string Decoder::text(std::string_view body) {
  Reader head{body, "stream sizes"};
  const std::uint64_t flags = head.varint();
  if (flags > 1) refuse("its body has unknown flags");
  const std::uint8_t unitPower = head.byte();
  inMilliseconds_ = unitPower == kInMilliseconds && layout_ >= 2;
  if (unitPower > kMostUnit && !inMilliseconds_) refuse("its times are in no unit it knows");
  unit_ = inMilliseconds_ ? 1 : kUnits[unitPower];
  std::uint64_t sizes[kStreams];
  for (auto& size : sizes) size = head.varint();
  for (int i = 0; i < kStreams; ++i) {
    if (sizes[i] > head.left()) refuse("its streams run past its body's end");
    streams_[i] = Reader{head.take(sizes[i]), kStreamNames[i]};
  }
  if (!head.done()) refuse("bytes follow its streams");
  Reader& lines = streams_[kLines];
  Reader& codes = streams_[kCodes];
  Reader& numbers = streams_[kNumbers];
  Line last = Line::Empty;
  while (!lines.done()) {
    const std::uint8_t kind = lines.byte();
    last = static_cast<Line>(kind);
    switch (last) {
      case Line::Empty:
        add("");
        break;
      case Line::Bytes:
        add(inLine());
        break;
      case Line::Format: {
        const std::uint64_t version = numbers.varint();
        if (version > 999'999'999) refuse("its format's version is too large");
        add(formatLine(static_cast<long long>(version)));
        break;
      }
      case Line::Note:
        room(kRecordingNote.size());
        text_ += kRecordingNote;
        break;
      case Line::Start: {
        TimeOfDay start;
        start.hours = codes.byte();
        start.minutes = codes.byte();
        start.seconds = codes.byte();
        start.hundredths = codes.byte();
        if (start.hours > 23 || start.minutes > 59 || start.seconds > 59 || start.hundredths > 99) {
          refuse("its start is no time of day");
        }
        add(startLine(start));
        break;
      }
      case Line::File:
        file();
        break;
      case Line::End:
        add(endLine(step(previous_)));
        break;
      case Line::FinalScore: {
        const long long score = unzigzag(numbers.varint());
        add(finalScoreLine(score, unzigzag(numbers.varint())));
        break;
      }
      case Line::MadeBy:
      case Line::Check:
        if (layout_ < 2) refuse("a line of unknown kind ", kind, "");
        if (last == Line::MadeBy) {
          madeBy();
        } else {
          check();
        }
        break;
      default: {
        const auto action =
            kind < static_cast<int>(Line::At)
                ? std::nullopt
                : actionCoded(static_cast<std::uint8_t>(kind - static_cast<int>(Line::At)));
        if (!action) refuse("a line of unknown kind ", kind, "");
        input(*action);
      }
    }
  }
  for (const Reader& stream : streams_) {
    if (!stream.done()) {
      refuse(std::to_string(stream.left()) + " bytes left over in its " + stream.name);
    }
  }
  if (flags == 1) {
    // The last line, written without its newline: a line that has one.
    if (text_.empty() || last == Line::Empty || last == Line::Note) {
      refuse("its last line cannot go without a newline");
    }
    text_.pop_back();
  }
  const std::string_view first(text_.data(), std::min(text_.find('\n'), text_.size()));
  if (!trimmed(first).starts_with(kRecordingFormat)) refuse("it holds no recording");
  return std::move(text_);
}

std::string bodyText(std::uint8_t layout, std::string_view body) {
  return Decoder(layout).text(body);
}

// The values of the lines a recording's writer writes, read back from a
// line when it is written so, byte for byte.
std::optional<long long> wholeNumber(std::string_view s) {
  long long n = 0;
  const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), n);
  if (error != std::errc{} || end != s.data() + s.size()) return std::nullopt;
  return n;
}

std::optional<long long> formatVersion(std::string_view line) {
  const std::string prefix = std::string(kRecordingFormat) + " ";
  if (!line.starts_with(prefix)) return std::nullopt;
  const auto version = wholeNumber(line.substr(prefix.size()));
  if (!version || *version < 0 || *version > 999'999'999 || formatLine(*version) != line) {
    return std::nullopt;
  }
  return version;
}

std::optional<TimeOfDay> startOf(std::string_view line) {
  // start HH:MM:SS.hh
  if (line.size() != 17 || !line.starts_with("start ")) return std::nullopt;
  auto two = [line](std::size_t at) {
    const char a = line[at], b = line[at + 1];
    return a >= '0' && a <= '9' && b >= '0' && b <= '9' ? (a - '0') * 10 + (b - '0') : 99;
  };
  const TimeOfDay start{two(6), two(9), two(12), two(15)};
  if (start.hours > 23 || start.minutes > 59 || start.seconds > 59 || startLine(start) != line) {
    return std::nullopt;
  }
  return start;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::optional<StartFile> fileOf(std::string_view line) {
  if (!line.starts_with("file ")) return std::nullopt;
  line.remove_prefix(5);
  const auto space = line.find(' ');
  if (space == std::string_view::npos || !isDosName(line.substr(0, space))) return std::nullopt;
  StartFile file{std::string(line.substr(0, space)), std::nullopt};
  const std::string_view rest = line.substr(space + 1);
  if (rest == "-") return file;
  if (rest.empty() || rest.size() % 2 != 0 || rest.size() / 2 > kMostStartFileBytes) {
    return std::nullopt;
  }
  std::string bytes(rest.size() / 2, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const int hi = hexDigit(rest[2 * i]), lo = hexDigit(rest[2 * i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    bytes[i] = static_cast<char>(hi * 16 + lo);
  }
  file.bytes = std::move(bytes);
  return file;
}

std::optional<Nanos> endOf(std::string_view line) {
  if (!line.starts_with("end ")) return std::nullopt;
  const auto at = scriptMilliseconds(line.substr(4));
  if (!at || endLine(*at) != line) return std::nullopt;
  return at;
}

std::optional<std::pair<long long, long long>> finalScoreOf(std::string_view line) {
  constexpr std::string_view kScore = "# final score ", kLevel = ", level ";
  if (!line.starts_with(kScore)) return std::nullopt;
  line.remove_prefix(kScore.size());
  const auto comma = line.find(kLevel);
  if (comma == std::string_view::npos) return std::nullopt;
  const auto score = wholeNumber(line.substr(0, comma));
  const auto level = wholeNumber(line.substr(comma + kLevel.size()));
  if (!score || !level) return std::nullopt;
  return std::pair{*score, *level};
}

// An `at` line: the action (for one that writes a file, its words after the
// action's word in `words`).
std::optional<Action> actionOf(std::string_view line, std::string_view& words) {
  if (!line.starts_with("at ")) return std::nullopt;
  std::string_view rest = line.substr(3);
  const auto space = rest.find(' ');
  if (space == std::string_view::npos) return std::nullopt;
  const auto at = scriptMilliseconds(rest.substr(0, space));
  rest.remove_prefix(space + 1);
  const auto wordEnd = rest.find(' ');
  const auto kind = actionNamed(rest.substr(0, wordEnd));
  if (!at || !kind) return std::nullopt;
  words = wordEnd == std::string_view::npos ? std::string_view{} : rest.substr(wordEnd + 1);
  Action a;
  a.at = *at;
  a.kind = *kind;
  switch (a.kind) {
    case ActionKind::Key: {
      auto key = keyNamed(words);
      if (!key) key = keyByCodes(words);
      if (!key) return std::nullopt;
      a.key = *key;
      break;
    }
    case ActionKind::Mouse: {
      const auto blank = words.find(' ');
      if (blank == std::string_view::npos) return std::nullopt;
      const auto x = wholeNumber(words.substr(0, blank)), y = wholeNumber(words.substr(blank + 1));
      if (!x || !y || *x < kLeastCoordinate || *x > kMostCoordinate || *y < kLeastCoordinate ||
          *y > kMostCoordinate) {
        return std::nullopt;
      }
      a.x = static_cast<int>(*x);
      a.y = static_cast<int>(*y);
      break;
    }
    case ActionKind::Click:
    case ActionKind::Press:
    case ActionKind::Release: {
      const auto b = buttonNamed(words);
      if (!b) return std::nullopt;
      a.button = static_cast<std::uint8_t>(*b);
      break;
    }
    case ActionKind::Quit:
      break;
    case ActionKind::Shot:
    case ActionKind::Video:
    case ActionKind::Text:
    case ActionKind::Tones:
    case ActionKind::State:
    case ActionKind::Save: {
      if (words.empty()) return std::nullopt;
      std::string written(actionWord(a.kind));
      written += ' ';
      written += words;
      return atLine(a.at, written) == line ? std::optional(a) : std::nullopt;
    }
  }
  return atLine(a.at, inputWords(a)) == line ? std::optional(a) : std::nullopt;
}

class Writer {
 public:
  // Adds one line (without its newline), or the note's two when the text
  // goes on with it at `rest`; returns the bytes of the text taken.
  std::size_t add(std::string_view line, std::string_view rest) {
    if (rest.starts_with(kRecordingNote)) {
      kind(Line::Note);
      return kRecordingNote.size();
    }
    std::string_view words;
    if (line.empty()) {
      kind(Line::Empty);
    } else if (const auto version = formatVersion(line)) {
      kind(Line::Format);
      putVarint(streams_[kNumbers], static_cast<std::uint64_t>(*version));
    } else if (const auto start = startOf(line)) {
      kind(Line::Start);
      for (const int part : {start->hours, start->minutes, start->seconds, start->hundredths}) {
        putByte(streams_[kCodes], static_cast<unsigned>(part));
      }
    } else if (const auto file = fileOf(line); file && fileLine(*file) == line) {
      kind(Line::File);
      putBytes(file->name);
      putVarint(streams_[kNumbers], file->bytes ? file->bytes->size() + 1 : 0);
      if (file->bytes) streams_[kBytes] += *file->bytes;
    } else if (const auto end = endOf(line); end && *end >= previous_) {
      kind(Line::End);
      steps_.emplace_back(previous_, *end);
    } else if (const auto score = finalScoreOf(line);
               score && finalScoreLine(score->first, score->second) == line) {
      kind(Line::FinalScore);
      putVarint(streams_[kNumbers], zigzag(score->first));
      putVarint(streams_[kNumbers], zigzag(score->second));
    } else if (const auto made = madeByOf(line)) {
      kind(Line::MadeBy);
      putBytes(made->version);
      putVarint(streams_[kNumbers], static_cast<std::uint64_t>(made->rules));
      putDigest(streams_[kBytes], made->data, kDataDigits / 2);
      layout_ = 2;
    } else if (const auto check = checkOf(line); check && check->at >= previous_) {
      kind(Line::Check);
      steps_.emplace_back(previous_, check->at);
      putVarint(streams_[kNumbers], static_cast<std::uint64_t>(check->level));
      putByte(streams_[kCodes], checkCode(check->kind));
      putDigest(streams_[kBytes], check->digest, kCheckDigits / 2);
      layout_ = 2;
    } else if (const auto action = actionOf(line, words); action && action->at >= previous_) {
      putAction(*action, words);
    } else {
      kind(Line::Bytes);
      putBytes(line);
    }
    return line.size() + 1;
  }

  // The body, with the last line's newline left out when `cut`; its times
  // in milliseconds and nanoseconds past them (layout 2), or else in the
  // longest unit that every step is a whole number of.
  std::string body(bool cut, bool inMilliseconds) const {
    int unitPower = kMostUnit;
    for (const auto& [from, to] : steps_) {
      while (unitPower > 0 && (to - from) % kUnits[unitPower] != 0) --unitPower;
    }
    std::array<std::string, kStreams> streams = streams_;
    for (const auto& [from, to] : steps_) {
      if (inMilliseconds) {
        putVarint(streams[kTimes],
                  static_cast<std::uint64_t>(to / kMillisecond - from / kMillisecond));
        putVarint(streams[kTimes], static_cast<std::uint64_t>(to % kMillisecond));
      } else {
        putVarint(streams[kTimes], static_cast<std::uint64_t>((to - from) / kUnits[unitPower]));
      }
    }
    std::string out;
    putVarint(out, cut ? 1 : 0);
    putByte(out, inMilliseconds ? kInMilliseconds : static_cast<unsigned>(unitPower));
    for (const auto& stream : streams) putVarint(out, stream.size());
    for (const auto& stream : streams) out += stream;
    return out;
  }

  // The oldest layout that holds the lines added.
  std::uint8_t layout() const { return layout_; }

 private:
  void kind(Line line) { putByte(streams_[kLines], static_cast<unsigned>(line)); }

  void putBytes(std::string_view bytes) {
    putVarint(streams_[kNumbers], bytes.size());
    streams_[kBytes] += bytes;
  }

  void putAction(const Action& a, std::string_view words) {
    putByte(streams_[kLines], static_cast<unsigned>(Line::At) + actionCode(a.kind));
    steps_.emplace_back(previous_, a.at);
    previous_ = a.at;
    switch (a.kind) {
      case ActionKind::Key:
        putByte(streams_[kCodes], a.key.character);
        putByte(streams_[kCodes], a.key.scan);
        break;
      case ActionKind::Mouse:
        putVarint(streams_[kMoves], zigzag(a.x - x_));
        putVarint(streams_[kMoves], zigzag(a.y - y_));
        x_ = a.x;
        y_ = a.y;
        break;
      case ActionKind::Click:
      case ActionKind::Press:
      case ActionKind::Release:
        putByte(streams_[kCodes], a.button);
        break;
      case ActionKind::Quit:
        break;
      case ActionKind::Shot:
      case ActionKind::Video:
      case ActionKind::Text:
      case ActionKind::Tones:
      case ActionKind::State:
      case ActionKind::Save:
        putBytes(words);
        break;
    }
  }

  std::array<std::string, kStreams> streams_;
  std::vector<std::pair<Nanos, Nanos>> steps_;  // of the times: from, to
  Nanos previous_ = 0;
  long long x_ = 0, y_ = 0;
  std::uint8_t layout_ = kFirstCompactVersion;
};

}  // namespace

bool isCompactRecording(std::string_view bytes) {
  return bytes.starts_with(kCompactMagic);
}

namespace {

// A recording's lines laid out by the writer, and the text they read back as.
struct LaidOut {
  std::string text;
  Writer writer;
};

LaidOut layOut(const std::string& recording) {
  if (recording.size() > kMostScriptBytes) {
    throw ScriptError("the recording is larger than " + std::to_string(kMostScriptBytes >> 20) +
                      " MiB");
  }
  LaidOut laid;
  laid.text = isCompactRecording(recording) ? compactRecordingText(recording) : recording;
  const std::string& text = laid.text;
  // Only what the reader takes, and only a recording.
  if (!parseScript(text, ".").recording) {
    throw ScriptError("a play script that is no recording (its first line is not '" +
                      formatLine(kRecordingVersion) +
                      "') has no compact form: only a recording of a game has");
  }
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t lineEnd = std::min(text.find('\n', at), text.size());
    at += laid.writer.add(std::string_view(text).substr(at, lineEnd - at),
                          std::string_view(text).substr(at));
  }
  return laid;
}

// Its body, with the times in milliseconds or in one unit; the layout that
// holds it in `layout`.
std::string bodyOf(const LaidOut& laid, bool inMilliseconds, std::uint8_t& layout) {
  std::string body = laid.writer.body(!laid.text.ends_with('\n'), inMilliseconds);
  if (body.size() > kMostScriptBytes) {
    throw ScriptError("the recording's compact form would be larger than " +
                      std::to_string(kMostScriptBytes >> 20) + " MiB");
  }
  layout = inMilliseconds ? std::max<std::uint8_t>(laid.writer.layout(), 2) : laid.writer.layout();
  return body;
}

}  // namespace

std::string compactRecording(const std::string& recording) {
  const LaidOut laid = layOut(recording);
  // The times in whichever way comes out smaller; in milliseconds, layout 2.
  std::string deflated;
  std::uint8_t layout = laid.writer.layout();
  for (const bool inMilliseconds : {false, true}) {
    std::uint8_t itsLayout = 0;
    std::string tried = deflateRaw(bodyOf(laid, inMilliseconds, itsLayout));
    if (deflated.empty() || tried.size() < deflated.size()) {
      deflated = std::move(tried);
      layout = itsLayout;
    }
  }
  std::string compact(kCompactMagic);
  compact += static_cast<char>(layout);
  compact += deflated;
  // What is written reads back as the very text.
  if (compactRecordingText(compact) != laid.text) {
    throw std::logic_error("the compact form of a recording does not read back as its text");
  }
  return compact;
}

std::string inflatedCompactRecording(const std::string& recording) {
  const LaidOut laid = layOut(recording);
  // The page deflates it, and cannot try both ways of writing the times:
  // it takes the one of fewer bytes before deflating.
  std::string body;
  std::uint8_t layout = 0;
  for (const bool inMilliseconds : {false, true}) {
    std::uint8_t itsLayout = 0;
    std::string tried = bodyOf(laid, inMilliseconds, itsLayout);
    if (body.empty() || tried.size() < body.size()) {
      body = std::move(tried);
      layout = itsLayout;
    }
  }
  std::string compact(kCompactMagic);
  compact += static_cast<char>(layout);
  if (inflatedRecordingText(compact, body) != laid.text) {
    throw std::logic_error("the compact form of a recording does not read back as its text");
  }
  return compact + body;
}

std::string compactRecordingText(std::string_view compact) {
  const std::uint8_t layout = checkHead(compact);
  return bodyText(layout, inflateRaw(compact.substr(kCompactHeadBytes), kMostScriptBytes));
}

std::string inflatedRecordingText(std::string_view head, std::string_view body) {
  if (head.size() != kCompactHeadBytes) refuse("it does not begin as one");
  const std::uint8_t layout = checkHead(head);
  if (body.size() > kMostScriptBytes) {
    refuse("its body inflates past ", kMostScriptBytes >> 20, " MiB");
  }
  return bodyText(layout, body);
}

}  // namespace host::sim
