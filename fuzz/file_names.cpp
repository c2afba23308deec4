// File-name resolution: whatever the name, it resolves to an entry of the
// game directory or to nothing, and opening it for reading or writing fails
// cleanly or stays there.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "devices/files.hpp"
#include "fuzz/support.hpp"
#include "host/pc/files.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string name(reinterpret_cast<const char*>(data), size);
  const auto& dir = fuzz::workDirectory("file_names");
  static const bool made = [&] {
    for (const char* file : {"PELKAR.HSC", "pelkar.hlp", "A.TXT", "a.txt", "Ab.Txt"}) {
      std::ofstream(dir / file) << file;
    }
    std::filesystem::create_directory(dir / "SUB");
    return true;
  }();
  (void)made;
  fuzz::runInGame(dir, [&] {
    const auto path = host::gameFilePath(name);
    if (path &&
        (path->parent_path() != dir || path->filename() == ".." || path->filename() == "." ||
         path->filename().string().find('/') != std::string::npos)) {
      std::abort();
    }
    std::int16_t answer = 0;
    devices::FEXISTS(name, answer);
    host::InputFile in;
    if (host::openInput(name, in) == host::FileError::none) host::closeInput(in);
    // A write opened and dropped leaves the directory as it was.
    host::OutputFile out;
    if (host::openOutput(name, out) == host::FileError::none) host::discardOutput(out);
  });
  return 0;
}
