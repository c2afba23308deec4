#include "host/sim/recorder.hpp"

#include "host/sim/script_words.hpp"

namespace host::sim {
namespace {

std::string twoDigits(int n) {
  return {static_cast<char>('0' + n / 10 % 10), static_cast<char>('0' + n % 10)};
}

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

}  // namespace

std::string formatLine(long long version) {
  return std::string(kRecordingFormat) + " " + std::to_string(version);
}

std::string startLine(const TimeOfDay& start) {
  return "start " + twoDigits(start.hours) + ":" + twoDigits(start.minutes) + ":" +
         twoDigits(start.seconds) + "." + twoDigits(start.hundredths);
}

std::string fileLine(const StartFile& file) {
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

Recorder::Recorder(TimeOfDay start, const std::vector<StartFile>& files) {
  text_ = formatLine(kRecordingVersion) + "\n";
  text_ += kRecordingNote;
  addLine(startLine(start));
  for (const StartFile& file : files) addLine(fileLine(file));
}

void Recorder::add(Nanos at, const Input& input) {
  addLine(atLine(at, inputWords(inputAction(at, input))));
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
  std::string fresh = text_.substr(taken_);
  taken_ = text_.size();
  return fresh;
}

}  // namespace host::sim
