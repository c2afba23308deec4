#include "devices/files.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include "host/pc/files.hpp"
#include "host/pc/machine.hpp"
#include "host/pc/memory_image.hpp"

namespace devices {
namespace {

constexpr std::size_t kNameLimit = 79;  // characters of a name that are used

// The name as DOS sees it: cut at its 79th character or at a byte 0.
std::string dosName(const std::string& name) {
  return name.substr(0, std::min({name.size(), kNameLimit, name.find('\0')}));
}

// Reads until the room is full or the file ends; false on a read error.
bool readFully(host::InputFile& file, char* bytes, std::size_t room, std::size_t& got) {
  got = 0;
  while (got < room) {
    std::size_t read = 0;
    if (host::readInput(file, bytes + got, room - got, read) != host::FileError::none) {
      return false;
    }
    if (read == 0) break;
    got += read;
  }
  return true;
}

}  // namespace

void FEXISTS(const std::string& name, std::int16_t& answer) {
  const std::string dos = dosName(name);
  answer = (!dos.empty() && host::gameFileReadable(dos)) ? -1 : 0;
}

void PICLOAD(const std::string& name) {
  const std::string dos = dosName(name);
  if (dos.empty()) return;
  host::InputFile file;
  if (host::openInput(dos, file) != host::FileError::none) return;
  std::array<char, host::kMemoryImageHeaderBytes> bytes{};
  std::size_t got = 0;
  const auto header = readFully(file, bytes.data(), bytes.size(), got)
                          ? host::readMemoryImageHeader(std::string_view(bytes.data(), got))
                          : std::nullopt;
  if (header) {
    const unsigned offset = header->offset, length = header->length;
    auto& video = host::machine().video;
    if (header->segment == host::kVideoSegment && length != 0 && offset + length <= video.size()) {
      std::vector<char> data(length);
      if (readFully(file, data.data(), length, got)) {
        for (std::size_t i = 0; i < got; ++i) {
          video[offset + i] = static_cast<std::uint8_t>(data[i]);
        }
      }
    }
  }
  host::closeInput(file);
}

}  // namespace devices
