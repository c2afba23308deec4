// Sequential text reading of a game file: fields and lines as the program
// reads them, and the score table as the game reads it. The first byte picks
// the readers used in turn; the rest is the file.
#include <cstddef>
#include <cstdint>

#include "fuzz/support.hpp"
#include "screens/score_table.hpp"
#include "services/text_files.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const auto& dir = fuzz::workDirectory("text_files");
  fuzz::writeFile(dir / "PELKAR.HSC", data + 1, size - 1);
  const unsigned readers = data[0];
  fuzz::runInGame(dir, [&] {
    services::openFile("PELKAR.HSC", 1, services::kInputMode);
    for (unsigned i = 0; services::atEndOfFile(1) == 0; ++i) {
      switch ((readers >> (2 * (i % 4))) & 3) {
        case 0:
          services::readLine(1);
          break;
        case 1:
          services::readLineAnyEnd(1);
          break;
        default:
          services::readField(1);
          break;
      }
    }
    services::closeFile(1);
  });
  fuzz::runInGame(dir, [] {
    screens::ScoreTable table;
    screens::readScoreTable(table);
  });
  return 0;
}
