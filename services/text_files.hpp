// Sequential text files in the game directory, under small file numbers:
// texts written as they are, read back as comma-separated fields or as
// lines. A byte 26 ends a file wherever it stands. A file written is put in
// place only when it is closed, whole; until then the old file stays intact.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace services {

constexpr int kInputMode = 1;
constexpr int kOutputMode = 2;

inline constexpr std::string_view kFileNotFound = "File not found";
inline constexpr std::string_view kPathNotFound = "Path not found";
inline constexpr std::string_view kFileAlreadyOpen = "File already open";
inline constexpr std::string_view kInputPastEnd = "Input past end of file";
inline constexpr std::string_view kDiskFull = "Disk full";
inline constexpr std::string_view kAccessError = "Path/File access error";
inline constexpr std::string_view kBadFileNumber = "Bad file number";
inline constexpr std::string_view kBadFileMode = "Bad file mode";

// Input: reads an existing file from its first byte. Output: the file will
// hold exactly the bytes written before closeFile. File numbers are 1-255.
void openFile(const std::string& name, int fileNumber, int mode);
// Writes out what is still buffered and closes; a file not open is let be.
void closeFile(int fileNumber);
// The text's bytes unchanged; with endLine, carriage return and line feed after.
void writeText(int fileNumber, const std::string& text, bool endLine);
// The next comma-separated field, quoted or plain.
std::string readField(int fileNumber);
// The rest of the current line without its line end.
std::string readLine(int fileNumber);
// The same, for files that may have been saved by other systems' editors: a
// line feed on its own ends the line too.
std::string readLineAnyEnd(int fileNumber);
// -1 when the next read would find the end of the file, 0 otherwise.
std::int16_t atEndOfFile(int fileNumber);

// Closes every file a run left open, as the end of the program does: files
// being written are dropped, so their old contents stay as they were.
void dropOpenFiles();

}  // namespace services
