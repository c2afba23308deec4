#include "programs/recording.hpp"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <iostream>
#include <sstream>

#include "host/files.hpp"
#include "host/host.hpp"
#include "screens/score_table.hpp"

namespace programs {
namespace {

namespace fs = std::filesystem;

// What a replay shows after a game entered the table: the table itself.
constexpr host::Nanos kAfterTheTable = 5 * host::kSecond;

std::optional<std::string> readBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The records of a table file's first five lines, as the game reads them: a
// line ends with CR LF, or with a CR or a LF alone.
std::vector<screens::ScoreRecord> rows(const std::string& bytes) {
  std::vector<screens::ScoreRecord> records;
  std::size_t at = 0;
  for (int line = 0; line < screens::kScoreRecords && at < bytes.size(); ++line) {
    const std::size_t end = std::min(bytes.find_first_of("\r\n", at), bytes.size());
    const auto fields = screens::splitRecordLine(bytes.substr(at, end - at));
    if (screens::isScoreRecord(fields)) records.push_back({fields[0], fields[1], fields[2]});
    at = end + (bytes.compare(end, 2, "\r\n") == 0 ? 2 : 1);
  }
  return records;
}

bool sameRecord(const screens::ScoreRecord& a, const screens::ScoreRecord& b) {
  return a.initials == b.initials && a.score == b.score && a.level == b.level;
}

// Letters and digits as they are, anything else as '_': a safe file name.
std::string namePart(const std::string& text) {
  std::string part;
  for (const char c : text) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    part += plain ? c : '_';
  }
  return part;
}

std::string dateAndTime() {
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

host::TimeOfDay timeOfDayNow() {
  return host::timeOfDay();
}

}  // namespace

std::vector<host::sim::StartFile> playerFiles() {
  std::vector<host::sim::StartFile> files;
  for (const char* name : {screens::kScoreFile, "PELKAR.SLW"}) {
    host::sim::StartFile file{name, std::nullopt};
    if (host::gameFileReadable(name)) {
      if (const auto path = host::gameFilePath(name)) file.bytes = readBytes(*path);
    }
    files.push_back(std::move(file));
  }
  return files;
}

GameRecording::GameRecording(const std::optional<fs::path>& file, fs::path keep)
    : recorder_(timeOfDayNow(), playerFiles()), keep_(std::move(keep)) {
  table_ = playerFiles().front().bytes;
  if (file) {
    out_.open(*file, std::ios::binary | std::ios::trunc);
    if (!out_) throw std::runtime_error("cannot write the recording " + file->string());
    write();
  }
  host::listenToInput([this](host::Nanos at, const host::Input& input) {
    recorder_.add(at, input);
    if (input.kind == host::Input::Kind::Close) closed_ = true;
    // A pointer's many moves go out with the next key or button.
    if (input.kind != host::Input::Kind::Pointer) write();
  });
  host::noticeWrites([this](const fs::path& path) { tableWritten(path); });
}

GameRecording::~GameRecording() {
  host::listenToInput({});
  host::noticeWrites({});
}

void GameRecording::write() {
  if (!out_.is_open()) return;
  out_ << recorder_.takeNew();
  out_.flush();
}

void GameRecording::finish(host::Nanos now) {
  if (!closed_) {
    // The program ended by itself: the replay runs until it does.
    recorder_.addLine("end " + host::sim::scriptTime(now + host::kSecond));
  }
  recorder_.addLine("# final score " + std::to_string(finalScore_.score()) + ", level " +
                    std::to_string(finalScore_.level()));
  write();
}

void GameRecording::tableWritten(const fs::path& path) {
  if (path.filename() != screens::kScoreFile) return;
  const auto bytes = readBytes(path);
  if (!bytes) return;
  auto before = rows(table_.value_or(std::string()));
  const auto after = rows(*bytes);
  table_ = bytes;
  // Rows the file lacked read as the table's default rows.
  while (before.size() < after.size()) before.push_back(screens::ScoreRecord{});
  // The new entry is the first row that differs from the table before.
  std::size_t row = 0;
  while (row < after.size() && row < before.size() && sameRecord(before[row], after[row])) ++row;
  if (row >= after.size() || sameRecord(after[row], screens::ScoreRecord{})) return;
  const auto& entry = after[row];
  std::error_code error;
  const fs::path folder = keep_ / "replays";
  fs::create_directories(folder, error);
  const std::string stem = namePart(entry.initials) + "-" + namePart(entry.score) + "-L" +
                           namePart(entry.level) + "-" + dateAndTime();
  fs::path name = folder / (stem + ".play");
  for (int n = 2; fs::exists(name, error); ++n) {
    name = folder / (stem + "-" + std::to_string(n) + ".play");
  }
  std::ofstream out(name, std::ios::binary);
  out << recorder_.text() << "end " << host::sim::scriptTime(host::now() + kAfterTheTable) << "\n"
      << "# entered the top-five table in row " << row + 1 << ": " << entry.initials << " "
      << entry.score << " level " << entry.level << "\n";
  out.close();
  if (out) {
    kept_.push_back(name);
  } else {
    std::cerr << "pelkaronde: cannot keep the recording " << name.string() << "\n";
  }
}

}  // namespace programs
