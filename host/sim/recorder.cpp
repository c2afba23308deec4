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

Recorder::Recorder(TimeOfDay start, const std::vector<StartFile>& files) {
  text_ = std::string(kRecordingFormat) + " " + std::to_string(kRecordingVersion) + "\n";
  text_ +=
      "# A recorded game of PELKARONDE: `pelkaronde-script FILE` replays it, `pelkaronde\n"
      "# --replay FILE` shows it. The player's files as the game found them at the start:\n";
  text_ += "start " + twoDigits(start.hours) + ":" + twoDigits(start.minutes) + ":" +
           twoDigits(start.seconds) + "." + twoDigits(start.hundredths) + "\n";
  for (const StartFile& file : files) {
    text_ += "file " + file.name + " " + (file.bytes ? hex(*file.bytes) : "-") + "\n";
  }
}

void Recorder::add(Nanos at, const Input& input) {
  addLine("at " + scriptTime(at) + " " + inputWords(inputAction(at, input)));
}

void Recorder::addEnd(Nanos at) {
  addLine("end " + scriptTime(at));
}

void Recorder::addFinalScore(long long score, int level) {
  addComment("final score " + std::to_string(score) + ", level " + std::to_string(level));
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
