#include "host/sim/script.hpp"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>

#include "host/files.hpp"
#include "host/frontend.hpp"
#include "host/joined.hpp"
#include "host/keys.hpp"
#include "host/setting_lines.hpp"
#include "host/shown_text.hpp"
#include "host/sim/whole_file.hpp"

namespace host::sim {
namespace {

constexpr Nanos kTypingGap = 60 * kMillisecond;

// The latest time a script may name, about 31 years: far beyond any run, and
// far enough below the largest Nanos that the program's own deadlines, counted
// from it, cannot overflow.
constexpr long long kLatestMillisecond = 1'000'000'000'000LL;
constexpr Nanos kLatest = kLatestMillisecond * kMillisecond;

// The message quotes the script's own bytes: shown escaped.
[[noreturn]] void wrong(int line, const std::string& why) {
  throw ScriptError("script line " + std::to_string(line) + ": " + shownText(why));
}

// Bytes the reader has looked at, for the test that its work grows with the
// script's size and no faster.
thread_local std::uint64_t looked = 0;

bool blank(char c) {
  return c == ' ' || c == '\t' || c == '\r';
}

std::string_view trim(std::string_view s) {
  const std::string_view t = trimmed(s);
  looked += s.size() - t.size() + 1;
  return t;
}

std::string latest() {
  return std::to_string(kLatestMillisecond);
}

// Splits off the first word of s.
std::string_view word(std::string_view& s) {
  s = trim(s);
  const auto space = s.find_first_of(" \t");
  const auto w = s.substr(0, space);
  s = space == std::string_view::npos ? std::string_view{} : trim(s.substr(space));
  return w;
}

std::optional<long long> number(std::string_view s) {
  long long value = 0;
  const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (error != std::errc{} || end != s.data() + s.size()) return std::nullopt;
  return value;
}

// A time in milliseconds, with up to six decimals (whole nanoseconds), from 0
// to the latest a script may name, as Nanos.
std::optional<Nanos> milliseconds(std::string_view s) {
  const auto point = s.find('.');
  std::string_view decimals;
  if (point != std::string_view::npos) {
    decimals = s.substr(point + 1);
    s = s.substr(0, point);
    if (decimals.empty() || decimals.size() > 6) return std::nullopt;
    if (decimals.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  }
  if (s.empty() || s.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  const auto ms = number(s);
  if (!ms || *ms > kLatestMillisecond) return std::nullopt;
  Nanos fraction = 0;
  for (std::size_t i = 0; i < 6; ++i) {
    fraction = fraction * 10 + (i < decimals.size() ? decimals[i] - '0' : 0);
  }
  if (*ms == kLatestMillisecond && fraction != 0) return std::nullopt;
  return *ms * kMillisecond + fraction;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A byte's value, 0 to 255, in decimal.
std::optional<std::uint8_t> byteValue(std::string_view s) {
  if (s.empty() || s.size() > 3 || s.find_first_not_of("0123456789") != std::string_view::npos) {
    return std::nullopt;
  }
  const auto value = number(s);
  if (!value || *value > 255) return std::nullopt;
  return static_cast<std::uint8_t>(*value);
}

// The button a click, press or release names: none for the left.
int buttonNamed(std::string_view rest, std::string_view action, int line) {
  if (rest.empty()) return 0;
  if (rest == "right") return 1;
  if (rest == "middle") return 2;
  wrong(line, std::string(action) + " takes right or middle");
}

}  // namespace

bool isPlayersFile(std::string_view name) {
  return std::any_of(std::begin(kPlayersFiles), std::end(kPlayersFiles),
                     [name](const char* file) { return sameIgnoringCase(name, file); });
}

bool isDosName(std::string_view name) {
  const auto point = name.find('.');
  const auto base = name.substr(0, point);
  const auto extension =
      point == std::string_view::npos ? std::string_view{} : name.substr(point + 1);
  auto fits = [](std::string_view part, std::size_t most) {
    return part.size() <= most && std::all_of(part.begin(), part.end(), [](char c) {
             return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '-';
           });
  };
  return !base.empty() && fits(base, 8) && fits(extension, 3) &&
         (point == std::string_view::npos || !extension.empty());
}

namespace {

// `file NAME HEX` or `file NAME -`: a file of the player's at the start.
StartFile parseStartFile(std::string_view rest, int line) {
  const auto name = word(rest);
  if (!isDosName(name)) wrong(line, "file wants a DOS file name, then its bytes in hex or -");
  StartFile file{std::string(name), std::nullopt};
  if (rest == "-") return file;
  if (rest.find_first_of(" \t") != std::string_view::npos || rest.size() % 2 != 0) {
    wrong(line, "file wants its bytes as one word of hex digits, or -");
  }
  if (rest.size() / 2 > kMostStartFileBytes) {
    wrong(line, "file " + file.name + " is larger than the game reads (" +
                    std::to_string(kMostStartFileBytes) + " bytes)");
  }
  std::string bytes;
  bytes.reserve(rest.size() / 2);
  for (std::size_t i = 0; i < rest.size(); i += 2) {
    const auto hi = hexDigit(rest[i]), lo = hexDigit(rest[i + 1]);
    if (hi < 0 || lo < 0) wrong(line, "file wants its bytes as one word of hex digits, or -");
    bytes += static_cast<char>(hi * 16 + lo);
  }
  file.bytes = std::move(bytes);
  return file;
}

// Two decimal digits, 00 to 99.
std::optional<int> twoDigits(std::string_view s) {
  if (s.size() != 2 || s[0] < '0' || s[0] > '9' || s[1] < '0' || s[1] > '9') return std::nullopt;
  return (s[0] - '0') * 10 + (s[1] - '0');
}

TimeOfDay parseStart(std::string_view s, int line) {
  // HH:MM:SS.hh
  if (s.size() != 11 || s[2] != ':' || s[5] != ':' || s[8] != '.') {
    wrong(line, "start wants HH:MM:SS.hh");
  }
  const auto h = twoDigits(s.substr(0, 2)), m = twoDigits(s.substr(3, 2)),
             sec = twoDigits(s.substr(6, 2)), c = twoDigits(s.substr(9, 2));
  if (!h || !m || !sec || !c || *h > 23 || *m > 59 || *sec > 59) {
    wrong(line, "start wants HH:MM:SS.hh from 00:00:00.00 to 23:59:59.99");
  }
  return TimeOfDay{*h, *m, *sec, *c};
}

// A plain relative name of the script's, checked.
std::string plainName(std::string_view name, const std::string& what, int line) {
  if (!isPlainRelativeName(name)) {
    wrong(line, what + " '" + std::string(name) +
                    "' is not a plain relative name (letters, digits, _ - + . and /, no part "
                    "starting with a point or a dash)");
  }
  return std::string(name);
}

void addAction(std::vector<Action>& out, const Action& a) {
  if (out.size() >= kMostActions) {
    wrong(a.line, "more than " + std::to_string(kMostActions) + " actions");
  }
  out.push_back(a);
}

// Adds the actions of one `at` line; returns the time of the last.
Nanos parseAction(std::string_view rest, Action a, Script& script) {
  std::vector<Action>& out = script.actions;
  const auto name = word(rest);
  std::string saved;  // Save: the game's file
  auto needFile = [&](ActionKind kind) {
    if (rest.empty()) wrong(a.line, std::string(name) + " wants a file name");
    a.kind = kind;
    a.output = static_cast<std::uint32_t>(script.outputs.size());
    script.outputs.push_back({plainName(rest, "output file", a.line), saved});
    addAction(out, a);
  };
  if (name == "key") {
    std::optional<Key> key;
    if (rest.size() == 1) key = keyForCharacter(static_cast<unsigned char>(rest[0]));
    if (!key) key = keyForName(rest);
    if (!key && rest.find(' ') != std::string_view::npos) {
      // A key by its two codes: character, then scan code.
      std::string_view codes = rest;
      const auto character = byteValue(word(codes)), scan = byteValue(word(codes));
      if (!character || !scan || !codes.empty()) {
        wrong(a.line, "key wants a name, a character, or two codes 0-255");
      }
      key = Key{*character, *scan};
    }
    if (!key) wrong(a.line, "unknown key '" + std::string(rest) + "'");
    a.kind = ActionKind::Key;
    a.key = *key;
    addAction(out, a);
  } else if (name == "type") {
    if (rest.empty()) wrong(a.line, "type wants a text");
    if (static_cast<Nanos>(rest.size() - 1) > (kLatest - a.at) / kTypingGap) {
      wrong(a.line, "type ends too late");
    }
    for (std::size_t i = 0; i < rest.size(); ++i) {
      const auto key = keyForCharacter(static_cast<unsigned char>(rest[i]));
      if (!key) {
        wrong(a.line,
              "no key types character " + std::to_string(static_cast<unsigned char>(rest[i])));
      }
      if (i > 0) a.at += kTypingGap;
      a.kind = ActionKind::Key;
      a.key = *key;
      addAction(out, a);
    }
  } else if (name == "mouse") {
    const auto x = number(word(rest)), y = number(word(rest));
    if (!x || !y || !rest.empty() || *x < -32768 || *x > 32767 || *y < -32768 || *y > 32767) {
      wrong(a.line, "mouse wants X Y");
    }
    a.kind = ActionKind::Mouse;
    a.x = static_cast<int>(*x);
    a.y = static_cast<int>(*y);
    addAction(out, a);
  } else if (name == "click" || name == "press" || name == "release") {
    a.kind = name == "click"   ? ActionKind::Click
             : name == "press" ? ActionKind::Press
                               : ActionKind::Release;
    a.button = static_cast<std::uint8_t>(buttonNamed(rest, name, a.line));
    addAction(out, a);
  } else if (name == "shot") {
    needFile(ActionKind::Shot);
  } else if (name == "video") {
    needFile(ActionKind::Video);
  } else if (name == "text") {
    needFile(ActionKind::Text);
  } else if (name == "tones") {
    needFile(ActionKind::Tones);
    script.keepsTones = true;
  } else if (name == "state") {
    needFile(ActionKind::State);
  } else if (name == "save") {
    const auto file = word(rest);
    if (!isDosName(file) || rest.empty()) wrong(a.line, "save wants a DOS file name and a file");
    saved = std::string(file);
    needFile(ActionKind::Save);
  } else if (name == "quit") {
    if (!rest.empty()) wrong(a.line, "quit takes nothing");
    a.kind = ActionKind::Quit;
    addAction(out, a);
  } else {
    wrong(a.line, "unknown action '" + std::string(name) + "'");
  }
  return a.at;
}

// Where a comment starts: the first '#' at the line's start or after a blank,
// except the '#' that a `key` action names.
// Each byte is looked at a bounded number of times: the blanks that begin the
// line once, and those before a '#' once more (a '#' ends each such run).
std::size_t commentStart(std::string_view line) {
  std::size_t first = 0;
  while (first < line.size() && blank(line[first])) ++first;
  looked += first;
  for (std::size_t i = first; i < line.size(); ++i) {
    ++looked;
    if (line[i] != '#' || (i > 0 && line[i - 1] != ' ' && line[i - 1] != '\t')) continue;
    std::size_t end = i;  // of the words before the '#'
    while (end > first && blank(line[end - 1])) --end;
    looked += i - end;
    const std::string_view before = line.substr(first, end - first), after = line.substr(i + 1);
    const bool keyArgument = before.size() >= 4 && before.substr(before.size() - 4) == " key" &&
                             (after.empty() || after[0] == ' ' || after[0] == '\t');
    if (!keyArgument) return i;
  }
  return line.size();
}

}  // namespace

bool isPlainRelativeName(std::string_view name) {
  if (name.empty() || name.size() > 1024) return false;
  std::size_t parts = 0;
  for (std::size_t at = 0; at <= name.size();) {
    const std::size_t slash = std::min(name.find('/', at), name.size());
    const std::string_view part = name.substr(at, slash - at);
    if (part.empty() || part.size() > 255 || part[0] == '.' || part[0] == '-' || ++parts > 16) {
      return false;
    }
    for (const char c : part) {
      const bool plain = std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '-' ||
                         c == '+' || c == '.';
      if (!plain) return false;
    }
    at = slash + 1;
  }
  return true;
}

Script parseScript(const std::string& text, const std::filesystem::path& folder,
                   const std::filesystem::path& outputFolder) {
  Script script;
  script.folder = folder;
  script.outputFolder = outputFolder.empty() ? folder : outputFolder;
  script.directory = std::filesystem::current_path();
  int lineNumber = 0;
  Nanos previousAt = 0;  // the time of the last action so far
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t lineEnd = std::min(text.find('\n', at), text.size());
    std::string_view line(text.data() + at, lineEnd - at);
    looked += line.size() + 1;
    at = lineEnd + 1;
    ++lineNumber;
    // Only a `file` line holds much: the bytes of a file in hex.
    if (line.size() > kMostLineBytes && trim(line).substr(0, 5) != "file ") {
      wrong(lineNumber, "line longer than " + std::to_string(kMostLineBytes) + " bytes");
    }
    if (lineNumber == 1 &&
        trim(line).substr(0, std::strlen(kRecordingFormat)) == kRecordingFormat) {
      std::string_view rest = trim(line);
      word(rest);
      const auto version = number(rest);
      if (!version || rest.size() > 9) wrong(1, "a recording wants its format's version");
      if (*version != kRecordingVersion) {
        wrong(1, "a recording of format version " + std::string(rest) +
                     "; this program reads version " + std::to_string(kRecordingVersion));
      }
      script.recording = true;
      continue;
    }
    line = line.substr(0, commentStart(line));
    line = trim(line);
    if (line.empty()) continue;
    const auto command = word(line);
    if (command == "start") {
      script.start = parseStart(line, lineNumber);
    } else if (command == "dir") {
      if (line.empty()) wrong(lineNumber, "dir wants a path");
      // The script's own folder, or a folder inside it.
      if (line != ".") script.directoryName = plainName(line, "dir", lineNumber);
      script.directory = folder / script.directoryName;
      script.directoryNamed = true;
    } else if (command == "file") {
      auto file = parseStartFile(line, lineNumber);
      // Only the player's own files: the game's data comes from where the
      // game is installed, so no script can change the game it plays.
      if (!isPlayersFile(file.name)) {
        wrong(lineNumber, "file " + file.name + " is none of the player's files (" +
                              joined({kPlayersFiles[0], ", ", kPlayersFiles[1]}) + ")");
      }
      for (const auto& other : script.files) {
        if (sameIgnoringCase(other.name, file.name)) {
          wrong(lineNumber, "file " + file.name + " named twice");
        }
      }
      script.files.push_back(std::move(file));
    } else if (command == "end") {
      const auto end = milliseconds(line);
      if (!end) wrong(lineNumber, "end wants milliseconds from 0 to " + latest());
      if (*end < previousAt) wrong(lineNumber, "end goes back in time");
      script.end = *end;
    } else if (command == "at") {
      auto when = word(line);
      const bool relative = !when.empty() && when[0] == '+';
      if (relative) when.remove_prefix(1);
      const auto offset = milliseconds(when);
      if (!offset) wrong(lineNumber, "at wants milliseconds from 0 to " + latest());
      const Nanos base = relative ? previousAt : 0;
      if (*offset > kLatest - base) wrong(lineNumber, "at is later than " + latest() + " ms");
      const Nanos when_ = base + *offset;
      if (when_ < previousAt) wrong(lineNumber, "at goes back in time");
      Action a;
      a.at = when_;
      a.line = lineNumber;
      const Nanos last = parseAction(line, a, script);
      if (script.end && last > *script.end) wrong(lineNumber, "at after end");
      previousAt = last;
    } else {
      wrong(lineNumber, "unknown command '" + std::string(command) + "'");
    }
  }
  return script;
}

std::uint64_t scriptBytesLookedAt() {
  return looked;
}

Nanos startOffset(const TimeOfDay& s) {
  return ((static_cast<Nanos>(s.hours) * 60 + s.minutes) * 60 + s.seconds) * kSecond +
         s.hundredths * 10 * kMillisecond;
}

bool performInput(const Action& a) {
  switch (a.kind) {
    case ActionKind::Key:
      typeKey(a.key);
      return true;
    case ActionKind::Mouse:
      movePointer(a.x, a.y);
      return true;
    case ActionKind::Click:
      if (machine().mouse.installed) {
        pressButton(a.button, true);
        pressButton(a.button, false);
      }
      return true;
    case ActionKind::Press:
    case ActionKind::Release:
      pressButton(a.button, a.kind == ActionKind::Press);
      return true;
    default:
      return false;
  }
}

std::string readScriptFile(const std::filesystem::path& path) {
  const std::string shown = shownText(path.string());
  std::string text;
  int error = 0;
  switch (readWholeFile(path, kMostScriptBytes, true, text, error)) {
    case WholeFile::read:
      return text;
    case WholeFile::notRegular:
      throw ScriptError("cannot read script " + shown + ": not a regular file");
    case WholeFile::tooLarge:
      throw ScriptError("script " + shown + " is larger than " +
                        std::to_string(kMostScriptBytes >> 20) + " MiB");
    case WholeFile::cannotOpen:
    case WholeFile::readFailed:
      break;
  }
  throw ScriptError("cannot read script " + shown + ": " + std::strerror(error));
}

Script loadScript(const std::filesystem::path& path, const std::filesystem::path& outputFolder) {
  return parseScript(readScriptFile(path), path.parent_path().empty() ? "." : path.parent_path(),
                     outputFolder);
}

}  // namespace host::sim
