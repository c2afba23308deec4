/*
 * Writes each line of a recording from its values, and reads back the made-by and check lines,
 * taking a line only when writing its values again gives the very same bytes. Recorder keeps the
 * whole script in one string. Its constructor writes the format line, the note, an optional
 * made-by line, the start and one file line per player's file. Each add call then appends one line
 * with its newline. takeNew hands out only the text past the point last taken, so a caller can
 * pass the script on as it grows.
 */
#include "host/sim/recorder.hpp"

#include <algorithm>

#include "host/sim/script_words.hpp"

namespace host::sim {
namespace {

// Keeps only the last two decimal digits: 7 gives "07", 123 gives "23".
std::string twoDigits(int n) {
  return {static_cast<char>('0' + n / 10 % 10), static_cast<char>('0' + n % 10)};
}

// Two lowercase digits per byte, high half first: 0xff gives "ff" and a zero byte "00", so a file
// line can carry newlines and any other byte. An empty string gives no digits.
std::string hex(const std::string& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

// The words of a line split at single spaces, when it has `count` of them.
std::optional<std::vector<std::string_view>> spaced(std::string_view line, std::size_t count) {
  // Two spaces in a row give an empty word. The loop stops once `count` words are taken, so any
  // text past them is not looked at here; madeByOf and checkOf catch it by writing the line again.
  // A line with fewer words, such as "a b" for a count of 3, reaches its end first and gives none.
  std::vector<std::string_view> words;
  for (std::size_t at = 0; words.size() < count;) {
    const std::size_t space = std::min(line.find(' ', at), line.size());
    words.push_back(line.substr(at, space - at));
    if (space == line.size()) break;
    at = space + 1;
  }
  if (words.size() != count) return std::nullopt;
  return words;
}

// A whole number of up to nine digits, as a recording writes the rules'
// version and a level.
std::optional<long long> smallNumber(std::string_view s) {
  // At most nine digits keeps the value under a billion, so it cannot overflow. Leading zeros pass
  // here, e.g. "01" gives 1; the rewrite in madeByOf and checkOf refuses them.
  if (s.empty() || s.size() > 9 || s.find_first_not_of("0123456789") != std::string_view::npos) {
    return std::nullopt;
  }
  long long n = 0;
  for (const char c : s) n = n * 10 + (c - '0');
  return n;
}

}  // namespace

std::string formatLine(long long version) {
  return std::string(kRecordingFormat) + " " + std::to_string(version);
}

std::string madeByLine(const MadeBy& madeBy) {
  return std::string(kMadeByWord) + " " + madeBy.version + " " + std::string(kRulesWord) + " " +
         std::to_string(madeBy.rules) + " " + std::string(kDataWord) + " " +
         hexWord(madeBy.data, kDataDigits);
}

std::string checkLine(const Check& check) {
  return std::string(kCheckWord) + " " + scriptTime(check.at) + " " + std::string(kLevelWord) +
         " " + std::to_string(check.level) + " " + std::string(checkWord(check.kind)) + " " +
         hexWord(check.digest, kCheckDigits);
}

// Each field as two digits: TimeOfDay{21, 5, 9, 70} gives "start 21:05:09.70".
std::string startLine(const TimeOfDay& start) {
  return "start " + twoDigits(start.hours) + ":" + twoDigits(start.minutes) + ":" +
         twoDigits(start.seconds) + "." + twoDigits(start.hundredths);
}

std::string fileLine(const StartFile& file) {
  // An absent file is written "-", while an empty one has no digits and its line ends in a space.
  return "file " + file.name + " " + (file.bytes ? hex(*file.bytes) : "-");
}

std::string atLine(Nanos at, std::string_view words) {
  std::string line = "at " + scriptTime(at) + " ";
  line += words;
  return line;
}

std::string endLine(Nanos at) {
  return "end " + scriptTime(at);
}

std::string finalScoreLine(long long score, long long level) {
  return "# final score " + std::to_string(score) + ", level " + std::to_string(level);
}

std::optional<MadeBy> madeByOf(std::string_view line) {
  // The fixed words at positions 0, 2 and 4 and the version word are checked before any number is
  // parsed.
  const auto words = spaced(line, 6);
  if (!words || (*words)[0] != kMadeByWord || (*words)[2] != kRulesWord ||
      (*words)[4] != kDataWord || !isVersionWord((*words)[1])) {
    return std::nullopt;
  }
  const auto rules = smallNumber((*words)[3]);
  const auto data = hexWordValue((*words)[5], kDataDigits);
  if (!rules || !data) return std::nullopt;
  MadeBy madeBy{std::string((*words)[1]), *rules, static_cast<std::uint32_t>(*data)};
  // Writing the values back must give the line itself, so "rules 01" or a trailing comment is
  // refused although each part parsed.
  if (madeByLine(madeBy) != line) return std::nullopt;
  return madeBy;
}

std::optional<Check> checkOf(std::string_view line) {
  const auto words = spaced(line, 6);
  if (!words || (*words)[0] != kCheckWord || (*words)[2] != kLevelWord) return std::nullopt;
  const auto at = scriptMilliseconds((*words)[1]);
  const auto level = smallNumber((*words)[3]);
  const auto kind = checkNamed((*words)[4]);
  const auto digest = hexWordValue((*words)[5], kCheckDigits);
  // The level is checked against kMostLevel before it is narrowed to int.
  if (!at || !level || *level > kMostLevel || !kind || !digest) return std::nullopt;
  const Check check{*at, static_cast<int>(*level), *kind, *digest};
  // Refuses forms the reader would accept, such as "5.0" for an instant that writes as "5", a
  // double space or a trailing space.
  if (checkLine(check) != line) return std::nullopt;
  return check;
}

bool namesWhatMadeIt(std::string_view text) {
  const std::string starts = std::string(kMadeByWord) + " ";
  // Counts the word only at the text's start or just after a newline, so a comment line such as "#
  // made-by ..." does not count.
  return text.starts_with(starts) || text.find("\n" + starts) != std::string_view::npos;
}

std::optional<Check> lastCheck(std::string_view text) {
  // The search needs a newline before the check word, so a check on the text's first line is never
  // found.
  const std::string starts = "\n" + std::string(kCheckWord) + " ";
  const auto at = text.rfind(starts);
  if (at == std::string_view::npos) return std::nullopt;
  const std::string_view line = text.substr(at + 1);
  // Only the last such line is tried: if checkOf refuses it, the result is none, not an earlier
  // check.
  return checkOf(line.substr(0, line.find('\n')));
}

Recorder::Recorder(TimeOfDay start, const std::vector<StartFile>& files,
                   const std::optional<MadeBy>& madeBy) {
  text_ = formatLine(kRecordingVersion) + "\n";
  // The note carries its own newlines, so it is appended as it stands, not through addLine.
  text_ += kRecordingNote;
  if (madeBy) addLine(madeByLine(*madeBy));
  addLine(startLine(start));
  for (const StartFile& file : files) addLine(fileLine(file));
}

void Recorder::add(Nanos at, const Input& input) {
  // The input becomes a script action at `at`, and that action's words make the line, so
  // parseScript reads back the same action.
  addLine(atLine(at, inputWords(inputAction(at, input))));
}

void Recorder::addCheck(const Check& check) {
  addLine(checkLine(check));
}

void Recorder::addEnd(Nanos at) {
  addLine(endLine(at));
}

void Recorder::addFinalScore(long long score, int level) {
  addLine(finalScoreLine(score, level));
}

void Recorder::addComment(const std::string& text) {
  addLine("# " + text);
}

void Recorder::addLine(const std::string& line) {
  text_ += line;
  text_ += '\n';
}

std::string Recorder::takeNew() {
  // taken_ starts at 0, so the first call returns everything so far: the header, or the whole
  // begun text of a resumed game.
  std::string fresh = text_.substr(taken_);
  taken_ = text_.size();
  return fresh;
}

}  // namespace host::sim
