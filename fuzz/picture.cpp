// The picture loader: a memory-image file loaded into the graphics memory.
#include <cstddef>
#include <cstdint>

#include "devices/files.hpp"
#include "fuzz/support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto& dir = fuzz::workDirectory("picture");
  fuzz::writeFile(dir / "PELKAR.SCR", data, size);
  fuzz::runInGame(dir, [] { devices::PICLOAD("PELKAR.SCR"); });
  return 0;
}
