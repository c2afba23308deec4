// Music strings: the input is the string played, then, after each line feed,
// a text it may play by reference: "@k" in a part stands for the X command
// that plays part k, for any k above the part's own number.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/support.hpp"
#include "host/pc/joined.hpp"
#include "services/music.hpp"

namespace {

std::vector<std::string> parts(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> out(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == '\n') {
      out.emplace_back();
    } else {
      out.back() += static_cast<char>(data[i]);
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> texts = parts(data, size);
  // From the last part to the first, so that every reference is to a finished text.
  for (std::size_t k = texts.size(); k-- > 0;) {
    std::string& text = texts[k];
    for (std::size_t at = text.find('@'); at != std::string::npos && at + 1 < text.size();
         at = text.find('@', at + 1)) {
      const std::size_t target = static_cast<std::size_t>(text[at + 1] - '0');
      if (text[at + 1] < '0' || text[at + 1] > '9' || target <= k || target >= texts.size()) {
        continue;
      }
      text.replace(at, 2, host::joined({"X", services::musicReference(texts[target])}));
    }
  }
  fuzz::runInGame(fuzz::workDirectory("music"), [&] {
    services::musicState = services::MusicState{};
    services::playMusic(texts[0]);
  });
  return 0;
}
