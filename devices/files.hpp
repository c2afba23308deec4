// Files by name in the game directory: whether one can be read, and the
// loading of a memory-image picture straight into the graphics memory. Both
// fail silently: a file that is missing or unreadable is reported absent or
// left unloaded, and nobody is asked about a disk error.
#pragma once

#include <cstdint>
#include <string>

namespace devices {

// answer: -1 if the named file can be opened for reading, 0 if not (an empty
// name, a missing file, a directory).
void FEXISTS(const std::string& name, std::int16_t& answer);

// Loads a memory-image file: byte FDh, segment, offset, length (16-bit little
// endian each), then the data. Only images of the graphics memory (segment
// B800h) that fit in it are loaded; anything else leaves memory unchanged.
// A file shorter than its header says loads what it holds.
void PICLOAD(const std::string& name);

}  // namespace devices
