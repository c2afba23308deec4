/*
 * Turns a play script or a recording into a Script. parseScript walks the text one line at a time:
 * it cuts off comments, takes the first word as the command, and hands the rest to a parser for
 * start, dir, made-by, file, check, end or at. Any fault throws ScriptError naming the line, so a
 * Script comes back only from a text that is wholly valid. A recording in compact form is first
 * turned into its text and parsed as that. A thread-local count of the bytes looked at is kept by
 * trim, commentStart and the line loop together. The functions after the parser turn actions into
 * inputs and back, and read a script's file within a size limit.
 */
#include "host/sim/script.hpp"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>

#include "host/kit/setting_lines.hpp"
#include "host/pc/files.hpp"
#include "host/pc/frontend.hpp"
#include "host/pc/joined.hpp"
#include "host/pc/keys.hpp"
#include "host/pc/shown_text.hpp"
#include "host/sim/compact_recording.hpp"
#include "host/sim/script_words.hpp"
#include "host/sim/whole_file.hpp"

namespace host::sim {
namespace {

// Each character of a `type` action after the first comes 60 ms after the one before: `at 100 type
// abc` gives keys at 100, 160 and 220 ms.
constexpr Nanos kTypingGap = 60 * kMillisecond;

// The message quotes the script's own bytes: shown escaped.
[[noreturn]] void wrong(int line, const std::string& why) {
  // Never returns. The parse stops at the first wrong line, and nothing of the partly built Script
  // reaches the caller.
  throw ScriptError("script line " + std::to_string(line) + ": " + shownText(why));
}

// Bytes the reader has looked at, for the test that its work grows with the
// script's size and no faster.
thread_local std::uint64_t looked = 0;

// A carriage return counts as blank, so a line ending in CR LF is read like one ending in LF. word
// splits only at spaces and tabs.
bool blank(char c) {
  return c == ' ' || c == '\t' || c == '\r';
}

std::string_view trim(std::string_view s) {
  const std::string_view t = trimmed(s);
  // Adds the bytes trimmed off, plus one, so each call counts at least one byte even when nothing
  // is trimmed.
  looked += s.size() - t.size() + 1;
  return t;
}

std::string latest() {
  return std::to_string(kLatestMillisecond);
}

// Splits off the first word of s.
std::string_view word(std::string_view& s) {
  // Leaves s trimmed after the word, or empty when there is no word. With s empty the word
  // returned is empty, and callers take that as a missing argument.
  s = trim(s);
  const auto space = s.find_first_of(" \t");
  const auto w = s.substr(0, space);
  s = space == std::string_view::npos ? std::string_view{} : trim(s.substr(space));
  return w;
}

std::optional<long long> number(std::string_view s) {
  long long value = 0;
  // from_chars takes a leading '-' but no '+' and no blanks, and the whole text must be used:
  // "12x", "" and a value beyond long long's range all give nullopt.
  const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (error != std::errc{} || end != s.data() + s.size()) return std::nullopt;
  return value;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// Names are compared ignoring case, so `file pelkar.hsc` names the same file as one written in
// capitals.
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
  // These are 8.3 names: a base of 1 to 8 characters and, after the first point, an extension of 1
  // to 3, all letters, digits, _ or -. `GAME.SAV` and `README` pass. `A.` (an empty extension),
  // `.HSC` (an empty base) and `A.B.C` (a point in the extension) fail.
  return !base.empty() && fits(base, 8) && fits(extension, 3) &&
         (point == std::string_view::npos || !extension.empty());
}

namespace {

// `file NAME HEX` or `file NAME -`: a file of the player's at the start.
StartFile parseStartFile(std::string_view rest, int line) {
  // The name is checked before the bytes. `-` leaves bytes empty, meaning the file is absent at
  // the start: the scratch copy then removes any file of that name and writes none.
  const auto name = word(rest);
  if (!isDosName(name)) wrong(line, "file wants a DOS file name, then its bytes in hex or -");
  StartFile file{std::string(name), std::nullopt};
  if (rest == "-") return file;
  if (rest.find_first_of(" \t") != std::string_view::npos || rest.size() % 2 != 0) {
    wrong(line, "file wants its bytes as one word of hex digits, or -");
  }
  // The size is judged from the hex's length before any decoding, so an oversized line fails
  // before anything is allocated.
  if (rest.size() / 2 > kMostStartFileBytes) {
    wrong(line, "file " + file.name + " is larger than the game reads (" +
                    std::to_string(kMostStartFileBytes) + " bytes)");
  }
  std::string bytes;
  bytes.reserve(rest.size() / 2);
  for (std::size_t i = 0; i < rest.size(); i += 2) {
    const auto hi = hexDigit(rest[i]), lo = hexDigit(rest[i + 1]);
    if (hi < 0 || lo < 0) wrong(line, "file wants its bytes as one word of hex digits, or -");
    // Each pair of digits gives one byte, the high digit first: `4c` gives 4*16+12 = 76.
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
  // The hundredths need no bound, since two digits never pass 99.
  if (!h || !m || !sec || !c || *h > 23 || *m > 59 || *sec > 59) {
    wrong(line, "start wants HH:MM:SS.hh from 00:00:00.00 to 23:59:59.99");
  }
  return TimeOfDay{*h, *m, *sec, *c};
}

// A whole number of up to nine digits.
std::optional<long long> smallNumber(std::string_view s) {
  // Only digits, at most nine, so there is no sign and no overflow: 999999999 is the largest
  // value.
  if (s.empty() || s.size() > 9 || s.find_first_not_of("0123456789") != std::string_view::npos) {
    return std::nullopt;
  }
  return number(s);
}

// `made-by VERSION rules N data HEX`: what made a recording.
MadeBy parseMadeBy(std::string_view rest, int line) {
  // All five words are taken before any is checked, so a single message covers every fault.
  // Anything left in rest afterwards is a fault too.
  const auto version = word(rest);
  const auto rulesWord = word(rest), rules = word(rest);
  const auto dataWord = word(rest), data = word(rest);
  if (!isVersionWord(version)) {
    wrong(line, "made-by wants a version: up to " + std::to_string(kMostVersionBytes) +
                    " letters, digits and . + ~ _ -");
  }
  const auto rulesValue = smallNumber(rules);
  const auto dataValue = hexWordValue(data, kDataDigits);
  if (rulesWord != kRulesWord || dataWord != kDataWord || !rulesValue || !dataValue ||
      !rest.empty()) {
    wrong(line, "made-by wants VERSION rules N data HEX, N from 0 to 999999999 and HEX " +
                    std::to_string(kDataDigits) + " lowercase hex digits");
  }
  return MadeBy{std::string(version), *rulesValue, static_cast<std::uint32_t>(*dataValue)};
}

// `check T level L KIND HEX`: a digest of the machine at a moment of the game.
Check parseCheck(std::string_view rest, int line) {
  // The time is checked first and gets its own message; the other four words share one message.
  const auto at = scriptMilliseconds(word(rest));
  if (!at) wrong(line, "check wants milliseconds from 0 to " + latest());
  const auto levelWord = word(rest), level = word(rest), kind = word(rest), digest = word(rest);
  const auto levelValue = smallNumber(level);
  const auto kindValue = checkNamed(kind);
  const auto digestValue = hexWordValue(digest, kCheckDigits);
  // L is bounded by kMostLevel as well as by smallNumber's nine digits.
  if (levelWord != kLevelWord || !levelValue || *levelValue > kMostLevel || !kindValue ||
      !digestValue || !rest.empty()) {
    wrong(line, "check wants T level L, then start, end or over, then " +
                    std::to_string(kCheckDigits) + " lowercase hex digits (L from 0 to " +
                    std::to_string(kMostLevel) + ")");
  }
  return Check{*at, static_cast<int>(*levelValue), *kindValue, *digestValue, line};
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
  // The limit is checked before the push, so script.actions never holds more than kMostActions. A
  // `type` line that would pass the limit fails at the character that does.
  if (out.size() >= kMostActions) {
    wrong(a.line, "more than " + std::to_string(kMostActions) + " actions");
  }
  out.push_back(a);
}

// Adds the actions of one `at` line; returns the time of the last.
Nanos parseAction(std::string_view rest, Action a, Script& script) {
  const auto name = word(rest);
  if (name == "type") {
    if (rest.empty()) wrong(a.line, "type wants a text");
    // The last of n characters lands at a.at + (n-1)*kTypingGap, which must not pass kLatest.
    // Dividing instead of multiplying keeps the check itself from overflowing. With 1000 ms left,
    // 17 characters fit (16 gaps of 60 ms make 960 ms) and 18 do not.
    if (static_cast<Nanos>(rest.size() - 1) > (kLatest - a.at) / kTypingGap) {
      wrong(a.line, "type ends too late");
    }
    // Each character becomes its own Key action with the same line number. The text is the rest of
    // the line, blanks inside it included.
    for (std::size_t i = 0; i < rest.size(); ++i) {
      const auto key = keyForCharacter(static_cast<unsigned char>(rest[i]));
      if (!key) {
        wrong(a.line,
              "no key types character " + std::to_string(static_cast<unsigned char>(rest[i])));
      }
      if (i > 0) a.at += kTypingGap;
      a.kind = ActionKind::Key;
      a.key = *key;
      addAction(script.actions, a);
    }
    // Returns the time of the last character, which the caller uses as the line's time for a
    // following `at +T`.
    return a.at;
  }
  const auto kind = actionNamed(name);
  if (!kind) wrong(a.line, "unknown action '" + std::string(name) + "'");
  a.kind = *kind;
  std::string saved;  // Save: the game's file
  // Appends an output named by the rest of the line and points a.output at its index. Save must
  // set saved before calling this, because the lambda reads saved by reference when it runs.
  auto needFile = [&] {
    if (rest.empty()) wrong(a.line, std::string(name) + " wants a file name");
    a.output = static_cast<std::uint32_t>(script.outputs.size());
    script.outputs.push_back({plainName(rest, "output file", a.line), saved});
  };
  switch (*kind) {
    case ActionKind::Key: {
      // A key is looked up by name first. Only text that holds a blank is then tried as two codes,
      // and a failure there gets its own message.
      auto key = keyNamed(rest);
      if (!key && rest.find(' ') != std::string_view::npos) {
        key = keyByCodes(rest);
        if (!key) wrong(a.line, "key wants a name, a character, or two codes 0-255");
      }
      if (!key) wrong(a.line, "unknown key '" + std::string(rest) + "'");
      a.key = *key;
      break;
    }
    case ActionKind::Mouse: {
      const auto x = number(word(rest)), y = number(word(rest));
      // Coordinates must fit 16 signed bits, -32768 to 32767. A third word fails because rest must
      // then be empty.
      if (!x || !y || !rest.empty() || *x < -32768 || *x > 32767 || *y < -32768 || *y > 32767) {
        wrong(a.line, "mouse wants X Y");
      }
      a.x = static_cast<int>(*x);
      a.y = static_cast<int>(*y);
      break;
    }
    case ActionKind::Click:
    case ActionKind::Press:
    case ActionKind::Release: {
      const auto button = buttonNamed(rest);
      if (!button) wrong(a.line, std::string(name) + " takes right or middle");
      a.button = static_cast<std::uint8_t>(*button);
      break;
    }
    case ActionKind::Save: {
      const auto file = word(rest);
      // Two words are wanted: the DOS name of the game's file, then the script's output file,
      // which is stored together with that DOS name.
      if (!isDosName(file) || rest.empty()) wrong(a.line, "save wants a DOS file name and a file");
      saved = std::string(file);
      needFile();
      break;
    }
    case ActionKind::Tones:
      needFile();
      // keepsTones records that some output wants the tones; keepInputsOnly clears it along with
      // the outputs.
      script.keepsTones = true;
      break;
    case ActionKind::Shot:
    case ActionKind::Video:
    case ActionKind::Text:
    case ActionKind::State:
      needFile();
      break;
    case ActionKind::Quit:
      if (!rest.empty()) wrong(a.line, "quit takes nothing");
      break;
  }
  addAction(script.actions, a);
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
    // A '#' inside a word, as in `a#b`, never starts a comment.
    if (line[i] != '#' || (i > 0 && line[i - 1] != ' ' && line[i - 1] != '\t')) continue;
    std::size_t end = i;  // of the words before the '#'
    while (end > first && blank(line[end - 1])) --end;
    looked += i - end;
    const std::string_view before = line.substr(first, end - first), after = line.substr(i + 1);
    // A '#' right after the word `key`, followed by nothing or a blank, is the key's argument. In
    // `at 5 key # # the hash key` the first '#' is kept and the second starts the comment, because
    // the words before it no longer end in ` key`. In `key #x` the '#' starts a comment.
    const bool keyArgument = before.size() >= 4 && before.substr(before.size() - 4) == " key" &&
                             (after.empty() || after[0] == ' ' || after[0] == '\t');
    if (!keyArgument) return i;
  }
  return line.size();
}

}  // namespace

// Allows up to 1024 bytes in up to 16 parts, split at '/', each of 1 to 255 bytes. A leading,
// doubled or trailing slash makes an empty part, so `/a`, `a//b` and `a/` fail. `..` and `-x` fail
// on their first byte.
bool isPlainRelativeName(std::string_view name) {
  if (name.empty() || name.size() > 1024) return false;
  std::size_t parts = 0;
  // The `<=` makes the loop check the part after the last slash too; at ends one past the size.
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
  // A recording in compact form reads as its text.
  if (isCompactRecording(text)) {
    return parseScript(compactRecordingText(text), folder, outputFolder);
  }
  Script script;
  script.folder = folder;
  script.outputFolder = outputFolder.empty() ? folder : outputFolder;
  // The directory starts as the process's working directory and changes only with a `dir` line.
  script.directory = std::filesystem::current_path();
  int lineNumber = 0;
  Nanos previousAt = 0;  // the time of the last action so far
  long long format = 0;  // a recording's format version
  // The end of the last check line since the last line that holds anything
  // else: those checks belong to the recording's ending unless the window's
  // closing or another line follows.
  std::size_t checksEnd = 0;
  for (std::size_t at = 0; at < text.size();) {
    // Lines end at '\n', and the last line needs none. at then passes text.size(), which ends the
    // loop.
    const std::size_t lineEnd = std::min(text.find('\n', at), text.size());
    std::string_view line(text.data() + at, lineEnd - at);
    looked += line.size() + 1;
    at = lineEnd + 1;
    ++lineNumber;
    // Only a `file` line holds much: the bytes of a file in hex.
    if (line.size() > kMostLineBytes && trim(line).substr(0, 5) != "file ") {
      wrong(lineNumber, "line longer than " + std::to_string(kMostLineBytes) + " bytes");
    }
    // Only the first line can be a recording's header; on any other line its word is an unknown
    // command.
    if (lineNumber == 1 &&
        trim(line).substr(0, std::strlen(kRecordingFormat)) == kRecordingFormat) {
      std::string_view rest = trim(line);
      word(rest);
      const auto version = number(rest);
      // What follows the format word must be the version and nothing else: `1` is taken, while `1
      // x` and an empty rest are refused. At most nine characters are allowed.
      if (!version || rest.size() > 9) wrong(1, "a recording wants its format's version");
      if (*version < kFirstRecordingVersion || *version > kRecordingVersion) {
        wrong(1, "a recording of format version " + std::string(rest) +
                     "; this program reads version " + std::to_string(kRecordingVersion) +
                     " and those before");
      }
      format = *version;
      script.recording = true;
      // endingFrom starts just past the header and is moved on by each later line that is not part
      // of the ending.
      script.endingFrom = std::min(at, text.size());
      continue;
    }
    // The comment is cut before trimming, so a '#' after leading blanks still starts one.
    line = line.substr(0, commentStart(line));
    line = trim(line);
    if (line.empty()) continue;
    const auto command = word(line);
    bool ending = false;  // an `end` line, or a quit's
    // Only a recording whose header names kFirstRecordingVersion is barred from made-by and check
    // lines.
    if ((command == kMadeByWord || command == kCheckWord) && format == kFirstRecordingVersion) {
      wrong(lineNumber, "a recording of format version " + std::to_string(format) + " has no " +
                            std::string(command) + " lines");
    }
    if (command == kCheckWord) {
      Check check = parseCheck(line, lineNumber);
      // Checks may not go back in time among themselves, though equal times are allowed. They are
      // not compared with the actions' times.
      if (!script.checks.empty() && check.at < script.checks.back().at) {
        wrong(lineNumber, "check goes back in time");
      }
      if (script.checks.size() >= kMostChecks) {
        wrong(lineNumber, "more than " + std::to_string(kMostChecks) + " checks");
      }
      script.checks.push_back(check);
      // The continue skips both the move of endingFrom and the reset of checksEnd. A run of checks
      // just before a quit can therefore become part of the ending.
      checksEnd = std::min(at, text.size());
      continue;
    }
    if (command == "start") {
      script.start = parseStart(line, lineNumber);
    } else if (command == "dir") {
      if (line.empty()) wrong(lineNumber, "dir wants a path");
      // The script's own folder, or a folder inside it.
      if (line != ".") script.directoryName = plainName(line, "dir", lineNumber);
      script.directory = folder / script.directoryName;
      script.directoryNamed = true;
    } else if (command == kMadeByWord) {
      if (script.madeBy) wrong(lineNumber, "made-by named twice");
      script.madeBy = parseMadeBy(line, lineNumber);
    } else if (command == "file") {
      auto file = parseStartFile(line, lineNumber);
      // Only the player's own files: the game's data comes from where the
      // game is installed, so no script can change the game it plays.
      if (!isPlayersFile(file.name)) {
        wrong(lineNumber, "file " + file.name + " is none of the player's files (" +
                              joined({kPlayersFiles[0], ", ", kPlayersFiles[1]}) + ")");
      }
      // Duplicates are found ignoring case, so script.files holds each of the player's files at
      // most once.
      for (const auto& other : script.files) {
        if (sameIgnoringCase(other.name, file.name)) {
          wrong(lineNumber, "file " + file.name + " named twice");
        }
      }
      script.files.push_back(std::move(file));
    } else if (command == "end") {
      // end is absolute and may not come before the last action's time. An `at` after it is
      // refused further down.
      const auto end = scriptMilliseconds(line);
      if (!end) wrong(lineNumber, "end wants milliseconds from 0 to " + latest());
      if (*end < previousAt) wrong(lineNumber, "end goes back in time");
      script.end = *end;
      ending = true;
    } else if (command == "at") {
      auto when = word(line);
      // `at +T` means T after the previous action, which for a `type` is its last character; `at
      // T` counts from the start. `at 100` followed by `at +50` gives 150 ms.
      const bool relative = !when.empty() && when[0] == '+';
      if (relative) when.remove_prefix(1);
      const auto offset = scriptMilliseconds(when);
      if (!offset) wrong(lineNumber, "at wants milliseconds from 0 to " + latest());
      const Nanos base = relative ? previousAt : 0;
      // Compared as offset > kLatest - base so that base + offset cannot overflow.
      if (*offset > kLatest - base) wrong(lineNumber, "at is later than " + latest() + " ms");
      const Nanos when_ = base + *offset;
      // Equal times are allowed. Only an absolute time can fall before the previous action, since
      // a relative one never does.
      if (when_ < previousAt) wrong(lineNumber, "at goes back in time");
      Action a;
      a.at = when_;
      a.line = lineNumber;
      const Nanos last = parseAction(line, a, script);
      // This catches any action past an earlier end line, including the later characters of a
      // `type`.
      if (script.end && last > *script.end) wrong(lineNumber, "at after end");
      previousAt = last;
      // back() is this line's last action, because parseAction either adds at least one action or
      // throws.
      if (script.actions.back().kind == ActionKind::Quit) {
        ending = true;
        // The checks before the window's closing are of the game closed.
        if (!script.closedAt && checksEnd != 0) script.endingFrom = checksEnd;
        if (!script.closedAt) script.closedAt = last;
      }
    } else {
      wrong(lineNumber, "unknown command '" + std::string(command) + "'");
    }
    // Any line other than end or quit moves the ending's start past itself. For `at 5 key n`, then
    // `at 9 quit`, then a check, the ending is the quit line and the check after it.
    if (!ending) {
      script.endingFrom = std::min(at, text.size());
      script.closedAt.reset();
    }
    // Any counted line other than a check ends the run of checks. Blank and comment lines skip
    // this, so they do not break the run.
    checksEnd = 0;
  }
  return script;
}

// Counts every parse on this thread since the thread began, since nothing resets the count.
std::uint64_t scriptBytesLookedAt() {
  return looked;
}

// 21:30:15.42 gives ((21*60+30)*60+15) s = 77415 s, plus 42*10 = 420 ms.
Nanos startOffset(const TimeOfDay& s) {
  return ((static_cast<Nanos>(s.hours) * 60 + s.minutes) * 60 + s.seconds) * kSecond +
         s.hundredths * 10 * kMillisecond;
}

// The reverse of actionInput: Close becomes Quit, a pointer becomes Mouse, and a button change
// becomes Press or Release according to input.down.
Action inputAction(Nanos at, const Input& input) {
  Action a;
  a.at = at;
  switch (input.kind) {
    case Input::Kind::Key:
      a.kind = ActionKind::Key;
      a.key = input.key;
      break;
    case Input::Kind::Pointer:
      a.kind = ActionKind::Mouse;
      a.x = input.x;
      a.y = input.y;
      break;
    case Input::Kind::Button:
      a.kind = input.down ? ActionKind::Press : ActionKind::Release;
      a.button = static_cast<std::uint8_t>(input.button);
      break;
    case Input::Kind::Close:
      a.kind = ActionKind::Quit;
      break;
  }
  return a;
}

// Click, Save and the output kinds give nullopt, since no single input stands for them.
std::optional<Input> actionInput(const Action& a) {
  switch (a.kind) {
    case ActionKind::Key:
      return Input::typed(a.key);
    case ActionKind::Mouse:
      return Input::pointer(a.x, a.y);
    case ActionKind::Press:
    case ActionKind::Release:
      return Input::buttonChange(a.button, a.kind == ActionKind::Press);
    case ActionKind::Quit:
      return Input::close();
    default:
      return std::nullopt;
  }
}

// Click counts as an input here even though actionInput has none for it; performInput handles it
// on its own.
bool isInputAction(ActionKind kind) {
  switch (kind) {
    case ActionKind::Key:
    case ActionKind::Mouse:
    case ActionKind::Click:
    case ActionKind::Press:
    case ActionKind::Release:
    case ActionKind::Quit:
      return true;
    default:
      return false;
  }
}

// Removes Save and the output actions along with every output, so no action left behind refers to
// a removed output index.
void keepInputsOnly(Script& script) {
  std::erase_if(script.actions, [](const Action& a) { return !isInputAction(a.kind); });
  script.outputs.clear();
  script.keepsTones = false;
}

// Returns false for Quit and for every action that is not an input. A Click returns true even when
// no mouse driver is installed and nothing is delivered.
bool performInput(const Action& a) {
  if (a.kind == ActionKind::Click) {
    // A press and a release at once, as only a mouse driver reports them.
    if (machine().mouse.installed) {
      deliverInput(Input::buttonChange(a.button, true));
      deliverInput(Input::buttonChange(a.button, false));
    }
    return true;
  }
  // A quit is no input here: the simulation stops there, and a replay in a
  // window ends.
  const auto input = actionInput(a);
  if (!input || input->kind == Input::Kind::Close) return false;
  deliverInput(*input);
  return true;
}

// The path is shown escaped in every message. An open failure and a read failure both report
// strerror of the error that readWholeFile set.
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

// A bare file name has an empty parent, so the folder becomes "."; outputs also go to that folder
// when outputFolder is empty.
Script loadScript(const std::filesystem::path& path, const std::filesystem::path& outputFolder) {
  return parseScript(readScriptFile(path), path.parent_path().empty() ? "." : path.parent_path(),
                     outputFolder);
}

}  // namespace host::sim
