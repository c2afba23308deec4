/*
 * Reads BSAVE-style headers and builds a whole-graphics-memory file from the machine's video
 * bytes; videoImagePixel reads pixels back from behind the header.
 */
#include "host/pc/memory_image.hpp"

namespace host {
namespace {

// Little-endian: the bytes 00 B8 make 0xB800.
unsigned word(std::string_view bytes, std::size_t at) {
  return static_cast<unsigned char>(bytes[at]) |
         static_cast<unsigned>(static_cast<unsigned char>(bytes[at + 1])) << 8;
}

}  // namespace

std::optional<MemoryImageHeader> readMemoryImageHeader(std::string_view bytes) {
  // A short input or a wrong first byte gives nullopt; the header's words are not checked against
  // the data that follows them.
  if (bytes.size() < kMemoryImageHeaderBytes ||
      static_cast<std::uint8_t>(bytes[0]) != kMemoryImageMark) {
    return std::nullopt;
  }
  return MemoryImageHeader{word(bytes, 1), word(bytes, 3), word(bytes, 5)};
}

std::string videoImageFile(const Machine& m) {
  const auto low = [](unsigned w) { return static_cast<char>(w & 0xFF); };
  const auto high = [](unsigned w) { return static_cast<char>(w >> 8); };
  // The header comes out as FD 00 B8 00 00 00 40, since 16384 is 0x4000.
  std::string bytes = {static_cast<char>(kMemoryImageMark),
                       low(kVideoSegment),
                       high(kVideoSegment),
                       0,
                       0,
                       low(kVideoBytes),
                       high(kVideoBytes)};
  bytes.append(m.video.begin(), m.video.end());
  return bytes;
}

int videoImagePixel(std::string_view file, int x, int y) {
  return videoPixel(reinterpret_cast<const std::uint8_t*>(file.data() + kMemoryImageHeaderBytes), x,
                    y);
}

}  // namespace host
