// Files of the game directory, as DOS names them. A DOS name matches a file
// whatever the case of its letters on disk (PELKAR.HSC is pelkar.hsc), and a
// name never reaches outside the game directory. Files are read as they are;
// a file is written beside its old self and renamed over it only once it is
// whole, so a failed or unfinished write always leaves the old file intact.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace host {

enum class FileError {
  none,
  fileNotFound,  // no such file
  pathNotFound,  // the game directory itself is missing
  accessDenied,  // the name is refused, or the system refuses the access
  diskFull,      // no room left on the disk
};

// The path of a DOS file name in the game directory: the entry whose name
// equals it ignoring the case of ASCII letters (an exact match first), or the
// name as given when there is none. No path for an empty name, nor for one
// holding a path separator, a drive colon, a byte 0 or "..".
std::optional<std::filesystem::path> gameFilePath(std::string_view name);

// True when the named file is a file (not a directory) that opens for reading.
bool gameFileReadable(std::string_view name);

// A file open for reading, read a piece at a time.
struct InputFile {
  int descriptor = -1;
};
FileError openInput(std::string_view name, InputFile& file);
// Reads up to `room` bytes into `bytes`; 0 bytes read at the end of the file.
FileError readInput(InputFile& file, char* bytes, std::size_t room, std::size_t& read);
void closeInput(InputFile& file);

// A file being written: the new contents go to a temporary file beside the
// target, which becomes the target only when committed.
struct OutputFile {
  int descriptor = -1;
  std::filesystem::path temporary;
  std::filesystem::path target;
};
FileError openOutput(std::string_view name, OutputFile& file);
FileError writeOutput(OutputFile& file, std::string_view bytes);
// Flushes the new contents to the disk and puts them in the target's place.
// On failure the temporary file is removed and the target keeps its old bytes.
FileError commitOutput(OutputFile& file);
// Drops the new contents; the target keeps its old bytes.
void discardOutput(OutputFile& file);

}  // namespace host
