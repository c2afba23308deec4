#include "services/text_files.hpp"

#include <algorithm>
#include <array>
#include <map>

#include "host/pc/files.hpp"
#include "services/errors.hpp"

namespace services {
namespace {

constexpr int kEndOfFile = -1;
constexpr char kEndMark = 26;  // ends a text file wherever it stands
constexpr std::size_t kBufferSize = 4096;

struct OpenFile {
  int mode = 0;
  // Reading: the bytes read ahead and how far they are taken.
  host::InputFile input;
  std::string ahead;
  std::size_t taken = 0;
  bool ended = false;
  // Writing: the bytes not yet written out.
  host::OutputFile output;
  std::string pending;
};

// The open files by number. Whatever a run leaves open when the program
// ends is dropped, never half put in place.
struct FileTable {
  std::map<int, OpenFile> files;
  ~FileTable() { dropAll(); }
  void dropAll() {
    for (auto& [number, file] : files) {
      host::closeInput(file.input);
      host::discardOutput(file.output);
    }
    files.clear();
  }
};
FileTable table;

std::string_view messageFor(host::FileError error) {
  switch (error) {
    case host::FileError::fileNotFound:
      return kFileNotFound;
    case host::FileError::pathNotFound:
      return kPathNotFound;
    case host::FileError::diskFull:
      return kDiskFull;
    default:
      return kAccessError;
  }
}

void checkNumber(int fileNumber, std::string_view place) {
  if (fileNumber < 1 || fileNumber > 255) fail(kBadFileNumber, place);
}

OpenFile& openAs(int fileNumber, int mode, std::string_view place) {
  checkNumber(fileNumber, place);
  const auto found = table.files.find(fileNumber);
  if (found == table.files.end()) fail(kBadFileNumber, place);
  if (found->second.mode != mode) fail(kBadFileMode, place);
  return found->second;
}

// The next byte without taking it, or kEndOfFile.
int peek(OpenFile& file, std::string_view place) {
  if (file.taken == file.ahead.size() && !file.ended) {
    std::array<char, kBufferSize> bytes;
    std::size_t read = 0;
    const host::FileError error = host::readInput(file.input, bytes.data(), bytes.size(), read);
    if (error != host::FileError::none) fail(messageFor(error), place);
    file.ahead.assign(bytes.data(), read);
    file.taken = 0;
    if (read == 0) file.ended = true;
  }
  if (file.taken == file.ahead.size()) return kEndOfFile;
  const char c = file.ahead[file.taken];
  if (c == kEndMark) {
    file.ended = true;  // nothing after it is ever read
    file.ahead.resize(file.taken);
    return kEndOfFile;
  }
  return static_cast<unsigned char>(c);
}

void take(OpenFile& file) {
  ++file.taken;
}

// Takes the byte if it is the one given.
bool takeIf(OpenFile& file, int byte, std::string_view place) {
  if (peek(file, place) != byte) return false;
  take(file);
  return true;
}

void skipSpaces(OpenFile& file, std::string_view place) {
  while (takeIf(file, ' ', place)) {
  }
}

std::string quotedField(OpenFile& file, std::string_view place) {
  std::string field;
  for (int c = peek(file, place); c != kEndOfFile && c != '"'; c = peek(file, place)) {
    field += static_cast<char>(c);
    take(file);
  }
  takeIf(file, '"', place);
  skipSpaces(file, place);
  if (!takeIf(file, ',', place) && takeIf(file, '\r', place)) takeIf(file, '\n', place);
  return field;
}

std::string plainField(OpenFile& file, std::string_view place) {
  std::string field;
  for (int c = peek(file, place); c != kEndOfFile; c = peek(file, place)) {
    take(file);
    if (c == ',') break;
    if (c == '\r') {
      takeIf(file, '\n', place);
      break;
    }
    if (c == '\n') {
      // The field goes on with the next line.
      takeIf(file, '\r', place);
      continue;
    }
    if (c != 0) field += static_cast<char>(c);
  }
  const auto last = field.find_last_not_of(' ');
  field.erase(last == std::string::npos ? 0 : last + 1);
  field.erase(0, std::min(field.find_first_not_of('\t'), field.size()));
  return field;
}

// The rest of the current line without its line end. A carriage return ends
// the line, with a line feed right after it taken too; with LineEnds::any a
// line feed on its own ends the line as well, otherwise it and a carriage
// return right after it belong to the line. Bytes 0 are dropped.
enum class LineEnds { carriageReturn, any };

std::string lineOf(int fileNumber, LineEnds ends, std::string_view place) {
  OpenFile& file = openAs(fileNumber, kInputMode, place);
  if (peek(file, place) == kEndOfFile) fail(kInputPastEnd, place);
  std::string line;
  bool afterLoneLineFeed = false;
  for (int c = peek(file, place); c != kEndOfFile; c = peek(file, place)) {
    take(file);
    if (c == '\n' && ends == LineEnds::any) break;
    if (c == '\r' && !afterLoneLineFeed) {
      takeIf(file, '\n', place);
      break;
    }
    afterLoneLineFeed = c == '\n';
    if (c != 0) line += static_cast<char>(c);
  }
  return line;
}

// Writes out the bytes held back; a refusal drops the file, old contents kept.
void writePending(int fileNumber, OpenFile& file, std::string_view place) {
  const host::FileError error = host::writeOutput(file.output, file.pending);
  file.pending.clear();
  if (error != host::FileError::none) {
    host::discardOutput(file.output);
    table.files.erase(fileNumber);
    fail(messageFor(error), place);
  }
}

}  // namespace

void openFile(const std::string& name, int fileNumber, int mode) {
  constexpr std::string_view place = "openFile";
  checkNumber(fileNumber, place);
  if (mode != kInputMode && mode != kOutputMode) fail(kIllegalFunctionCall, place);
  if (table.files.contains(fileNumber)) fail(kFileAlreadyOpen, place);
  OpenFile file;
  file.mode = mode;
  const host::FileError error =
      mode == kInputMode ? host::openInput(name, file.input) : host::openOutput(name, file.output);
  if (error != host::FileError::none) fail(messageFor(error), place);
  table.files.emplace(fileNumber, std::move(file));
}

void closeFile(int fileNumber) {
  constexpr std::string_view place = "closeFile";
  checkNumber(fileNumber, place);
  const auto found = table.files.find(fileNumber);
  if (found == table.files.end()) return;
  OpenFile& file = found->second;
  if (file.mode == kInputMode) {
    host::closeInput(file.input);
    table.files.erase(found);
    return;
  }
  writePending(fileNumber, file, place);
  host::OutputFile output = file.output;
  table.files.erase(found);
  const host::FileError error = host::commitOutput(output);
  if (error != host::FileError::none) fail(messageFor(error), place);
}

void writeText(int fileNumber, const std::string& text, bool endLine) {
  constexpr std::string_view place = "writeText";
  OpenFile& file = openAs(fileNumber, kOutputMode, place);
  file.pending += text;
  if (endLine) file.pending += "\r\n";
  if (file.pending.size() >= kBufferSize) writePending(fileNumber, file, place);
}

std::string readField(int fileNumber) {
  constexpr std::string_view place = "readField";
  OpenFile& file = openAs(fileNumber, kInputMode, place);
  skipSpaces(file, place);
  if (peek(file, place) == kEndOfFile) fail(kInputPastEnd, place);
  if (takeIf(file, '"', place)) return quotedField(file, place);
  return plainField(file, place);
}

std::string readLine(int fileNumber) {
  return lineOf(fileNumber, LineEnds::carriageReturn, "readLine");
}

std::string readLineAnyEnd(int fileNumber) {
  return lineOf(fileNumber, LineEnds::any, "readLineAnyEnd");
}

std::int16_t atEndOfFile(int fileNumber) {
  OpenFile& file = openAs(fileNumber, kInputMode, "atEndOfFile");
  return peek(file, "atEndOfFile") == kEndOfFile ? -1 : 0;
}

void dropOpenFiles() {
  table.dropAll();
}

}  // namespace services
