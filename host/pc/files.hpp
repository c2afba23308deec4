// Files of the game, as DOS names them. A name is read from the game
// directory (the player's own folder) when it is there, else from the data
// directory (the installed game's read-only files, when there is one); it is
// always written to the game directory, which is made on the first write when
// the machine says so. A DOS name matches a file whatever the case of its
// letters on disk (PELKAR.HSC is pelkar.hsc), and a name never reaches outside
// those directories. A given file (Machine::givenFiles) reads as an empty file
// wherever it is asked for. Only regular files are read
// (a pipe, a device or a directory is refused as an unreadable file), and no
// more than kReadLimit bytes of one. A file is written beside its old self
// and renamed over it only once it is whole, so a failed or unfinished write
// always leaves the old file intact. Writers in the same directory, also of
// other copies of the game, take turns under a lock on the directory, and a
// writer's temporary file left behind by a run that ended mid-write is
// removed by the next that writes or reads that file.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "host/pc/listeners.hpp"

namespace host {

enum class FileError {
  none,
  fileNotFound,  // no such file
  pathNotFound,  // the game directory itself is missing
  accessDenied,  // the name is refused, or the system refuses the access
  diskFull,      // no room left on the disk
};

// The path a DOS file name is read from: the entry of the game directory,
// else of the data directory, whose name equals it ignoring the case of ASCII
// letters (an exact match first), or the name as given in the game directory
// when there is none. No path for an empty name, nor for one holding a path
// separator, a drive colon, a byte 0 or "..".
std::optional<std::filesystem::path> gameFilePath(std::string_view name);

// Whether two file names are the same to DOS, which ignores their case.
bool sameIgnoringCase(std::string_view a, std::string_view b);

// The most bytes read of one file; reading stops there as if the file ended.
// The game's own files are far smaller: the score table under 200 bytes, the
// start-up picture 16,391 and the help text about 4 KiB. So a huge file, or
// one that never ends, is not read to its end nor held in memory, and no line
// read from a file is longer.
constexpr std::size_t kReadLimit = 1 << 20;

// True when the named file is a regular file that opens for reading.
bool gameFileReadable(std::string_view name);

// A file open for reading, read a piece at a time.
struct InputFile {
  int descriptor = -1;
  std::size_t left = 0;  // bytes still to be read before kReadLimit
};
FileError openInput(std::string_view name, InputFile& file);
// Reads up to `room` bytes into `bytes`; 0 bytes read at the end of the file.
FileError readInput(InputFile& file, char* bytes, std::size_t room, std::size_t& read);
void closeInput(InputFile& file);

// A file being written: the new contents go to a temporary file beside the
// target, which becomes the target only when committed. From opening to the
// commit or discard the writer holds the directory's lock: a file read in
// that time is what other writers left, and stays so until the commit.
struct OutputFile {
  int descriptor = -1;
  int lock = -1;  // the directory, locked
  std::filesystem::path temporary;
  std::filesystem::path target;
};
// Waits a few seconds at most for another writer; accessDenied after that.
FileError openOutput(std::string_view name, OutputFile& file);
FileError writeOutput(OutputFile& file, std::string_view bytes);
// Flushes the new contents to the disk and puts them in the target's place.
// On failure the temporary file is removed and the target keeps its old bytes.
FileError commitOutput(OutputFile& file);
// Tells the listener of each file whose new contents took its place, until
// the subscription ends.
[[nodiscard]] Subscription noticeWrites(std::function<void(const std::filesystem::path&)> listener);
// Drops the new contents; the target keeps its old bytes.
void discardOutput(OutputFile& file);

}  // namespace host
