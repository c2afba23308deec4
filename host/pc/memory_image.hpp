// Memory-image files, as BASIC's BSAVE writes them and BLOAD reads them: a
// 7-byte header (FDh, then segment, offset and length as little-endian
// words) and then the bytes. The start-up picture is one of the graphics
// memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "host/pc/machine.hpp"

namespace host {

constexpr std::uint8_t kMemoryImageMark = 0xFD;
constexpr std::size_t kMemoryImageHeaderBytes = 7;
constexpr unsigned kVideoSegment = 0xB800;  // where the graphics memory lies
// The length of a memory-image file of the whole graphics memory.
constexpr std::size_t kVideoImageFileBytes = kMemoryImageHeaderBytes + kVideoBytes;

struct MemoryImageHeader {
  unsigned segment = 0, offset = 0, length = 0;
};

// The header the bytes begin with, if they begin with one.
std::optional<MemoryImageHeader> readMemoryImageHeader(std::string_view bytes);

// The whole graphics memory as a memory-image file: segment B800h, offset 0,
// length 16384, then the bytes.
std::string videoImageFile(const Machine& m);

// Colour 0-3 of a pixel in such a file, which must hold the whole memory.
int videoImagePixel(std::string_view file, int x, int y);

}  // namespace host
