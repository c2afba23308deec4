#include "host/sim/recorder.hpp"

#include "host/joined.hpp"
#include "host/keys.hpp"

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

std::string buttonWord(int button) {
  return button == 1 ? " right" : button == 2 ? " middle" : "";
}

}  // namespace

std::string scriptTime(Nanos t) {
  std::string text = std::to_string(t / kMillisecond);
  const Nanos fraction = t % kMillisecond;
  if (fraction == 0) return text;
  std::string decimals = std::to_string(fraction);
  decimals.insert(0, 6 - decimals.size(), '0');
  while (decimals.back() == '0') decimals.pop_back();
  return text + "." + decimals;
}

std::string keyWords(Key key) {
  static constexpr std::string_view kNames[] = {"enter", "esc",  "space", "backspace", "tab",
                                                "up",    "down", "left",  "right",     "pgup",
                                                "pgdn",  "home", "end"};
  for (const auto name : kNames) {
    if (keyForName(name) == key) return std::string(name);
  }
  const unsigned char c = key.character;
  if (c > ' ' && c < 127 && keyForCharacter(c) == key) return std::string(1, static_cast<char>(c));
  for (int n = 1; n <= 10; ++n) {
    const std::string name = joined({"f", std::to_string(n)});
    if (keyForName(name) == key) return name;
  }
  for (char letter = 'a'; letter <= 'z'; ++letter) {
    const std::string name = std::string("ctrl-") + letter;
    if (keyForName(name) == key) return name;
  }
  return std::to_string(key.character) + " " + std::to_string(key.scan);
}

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
  std::string line = "at " + scriptTime(at) + " ";
  switch (input.kind) {
    case Input::Kind::Key:
      line += "key " + keyWords(input.key);
      break;
    case Input::Kind::Pointer:
      line += "mouse " + std::to_string(input.x) + " " + std::to_string(input.y);
      break;
    case Input::Kind::Button:
      line += (input.down ? "press" : "release") + buttonWord(input.button);
      break;
    case Input::Kind::Close:
      line += "quit";
      break;
  }
  addLine(line);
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
