#include "screens/score_table.hpp"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "devices/files.hpp"
#include "services/numbers.hpp"
#include "services/text_files.hpp"
#include "windows/utilities.hpp"

namespace screens {
namespace {

constexpr int kFileNumber = 1;
constexpr double kLowestEntry = 100;
// No table the game or a player writes comes near a field this long.
constexpr std::size_t kLongestField = 255;

// A field the table can keep: printable text (tabs pass) with no comma, so
// that a rewrite keeps it one field. A field holding control bytes, or a
// very long one, means the file is not a table any more.
bool isKeepable(const std::string& field) {
  return field.size() <= kLongestField && std::none_of(field.begin(), field.end(), [](char c) {
           const auto byte = static_cast<unsigned char>(c);
           return (byte < ' ' && c != '\t') || byte == 127 || c == ',';
         });
}

// A plain field: up to the next comma. A line feed is dropped and so is a
// carriage return right after it; bytes 0 are dropped; trailing spaces and
// leading tabs go.
std::string plainField(const std::string& line, std::size_t& at) {
  std::string field;
  bool afterLineFeed = false;
  for (; at < line.size(); ++at) {
    const char c = line[at];
    if (c == ',') {
      ++at;
      break;
    }
    const bool skipped = c == '\n' || c == 0 || (c == '\r' && afterLineFeed);
    afterLineFeed = c == '\n';
    if (!skipped) field += c;
  }
  const auto last = field.find_last_not_of(' ');
  field.erase(last == std::string::npos ? 0 : last + 1);
  field.erase(0, std::min(field.find_first_not_of('\t'), field.size()));
  return field;
}

}  // namespace

double scoreValue(const ScoreRecord& record) {
  return services::numberValue(record.score);
}

bool entersTable(double finalScore, const ScoreTable& table) {
  return finalScore >= kLowestEntry && finalScore >= scoreValue(table[5]);
}

void orderScores(ScoreTable& table) {
  for (int p = 2; p <= 6; ++p) {
    for (int j = 6; j >= p; --j) {
      if (scoreValue(table[j]) >= scoreValue(table[j - 1])) std::swap(table[j], table[j - 1]);
    }
  }
}

std::vector<std::string> splitRecordLine(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t at = 0;
  // Every line holds at least one field, an empty line an empty one.
  do {
    while (at < line.size() && line[at] == ' ') ++at;
    if (at < line.size() && line[at] == '"') {
      const std::size_t close = line.find('"', at + 1);
      if (close == std::string::npos) {
        // The quote runs on past the line's end: no record of this line.
        fields.assign(4, std::string());
        return fields;
      }
      fields.push_back(line.substr(at + 1, close - at - 1));
      at = close + 1;
      while (at < line.size() && line[at] == ' ') ++at;
      if (at < line.size() && line[at] == ',') {
        ++at;
        if (at == line.size()) fields.emplace_back();
      }
    } else {
      const bool endsWithComma = line.find(',', at) != std::string::npos;
      fields.push_back(plainField(line, at));
      if (endsWithComma && at == line.size()) fields.emplace_back();
    }
  } while (at < line.size());
  return fields;
}

bool isScoreRecord(const std::vector<std::string>& fields) {
  return fields.size() == 3 && std::all_of(fields.begin(), fields.end(), isKeepable) &&
         services::numberInRange(fields[1]);
}

bool readScoreTable(ScoreTable& table) {
  services::openFile(kScoreFile, kFileNumber, services::kInputMode);
  int kept = 0;
  bool complete = true;
  // Five lines, whatever follows them. A line feed alone ends a line too, so
  // a table saved by an editor of another system keeps its records.
  for (int line = 1; line <= kScoreRecords; ++line) {
    if (services::atEndOfFile(kFileNumber) != 0) {
      complete = false;
      break;
    }
    const std::vector<std::string> fields = splitRecordLine(services::readLineAnyEnd(kFileNumber));
    if (!isScoreRecord(fields)) {
      complete = false;
      continue;
    }
    ++kept;
    table[kept] = ScoreRecord{fields[0], fields[1], fields[2]};
  }
  services::closeFile(kFileNumber);
  for (int slot = kept + 1; slot <= kScoreRecords; ++slot) table[slot] = ScoreRecord{};
  return complete;
}

namespace {

void writeRecords(int fileNumber, ScoreTable& table) {
  for (int slot = 1; slot <= kScoreRecords; ++slot) {
    ScoreRecord& record = table[slot];
    windows::STRIP(record.level);
    services::writeText(fileNumber, record.initials, false);
    services::writeText(fileNumber, ",", false);
    services::writeText(fileNumber, record.score, false);
    services::writeText(fileNumber, ",", false);
    services::writeText(fileNumber, record.level, true);
  }
}

}  // namespace

void writeScoreTable(ScoreTable& table) {
  services::openFile(kScoreFile, kFileNumber, services::kOutputMode);
  writeRecords(kFileNumber, table);
  services::closeFile(kFileNumber);
}

void addScoreRecord(ScoreRecord entry, ScoreTable& table) {
  constexpr int kWriting = kFileNumber + 1;
  services::openFile(kScoreFile, kWriting, services::kOutputMode);
  std::int16_t readable = 0;
  devices::FEXISTS(kScoreFile, readable);
  if (readable != 0) readScoreTable(table);
  table[6] = entry;
  orderScores(table);
  writeRecords(kWriting, table);
  services::closeFile(kWriting);
}

}  // namespace screens
