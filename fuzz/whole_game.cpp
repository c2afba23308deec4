// The whole game in the simulation, fed random input: every three bytes are
// one action (a key, a pointer move, a click or a pause), a little apart.
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "fuzz/support.hpp"
#include "host/pc/keys.hpp"
#include "host/sim/simulation.hpp"
#include "screens/pelkar.hpp"
#include "services/program.hpp"
#include "services/text_files.hpp"

namespace {

namespace fs = std::filesystem;
using host::kMillisecond;

// Keys the game reads that no character types.
constexpr std::array<std::string_view, 10> kNamedKeys = {
    "enter", "esc", "space", "backspace", "up", "down", "pgup", "pgdn", "home", "end"};

// The longest run, in virtual time; enough for several levels.
constexpr host::Nanos kLongestRun = 20 * 60 * 1000 * kMillisecond;

host::sim::Script scriptOf(const std::uint8_t* data, std::size_t size, const fs::path& dir) {
  host::sim::Script script;
  script.directory = dir;
  script.folder = dir;
  host::Nanos at = 0;
  for (std::size_t i = 0; i + 3 <= size && at < kLongestRun; i += 3) {
    const unsigned op = data[i], a = data[i + 1], b = data[i + 2];
    at += (50 + (op >> 3) * 10) * kMillisecond;
    host::sim::Action action;
    action.at = at;
    action.line = static_cast<int>(i / 3 + 1);
    switch (op & 7) {
      case 0:
      case 1:
      case 2: {
        const auto key = host::keyForCharacter(static_cast<unsigned char>(a));
        if (!key) continue;
        action.kind = host::sim::ActionKind::Key;
        action.key = *key;
        break;
      }
      case 3:
        action.kind = host::sim::ActionKind::Key;
        action.key = *host::keyForName(kNamedKeys[a % kNamedKeys.size()]);
        break;
      case 4:
        action.kind = host::sim::ActionKind::Mouse;
        action.x = static_cast<int>(a * 640 / 256);
        action.y = static_cast<int>(b * 200 / 256);
        break;
      case 5:
        action.kind = host::sim::ActionKind::Click;
        action.button = static_cast<int>(a % 3);
        break;
      case 6:
        at += a * 100 * kMillisecond;
        continue;
      default:
        at += a * 1000 * kMillisecond;
        continue;
    }
    script.actions.push_back(action);
  }
  script.end = at + 2000 * kMillisecond;
  return script;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto& dir = fuzz::workDirectory("whole_game");
  static const bool copied = [&] {
    for (const char* file : {"PELKAR.SCR", "PELKAR.HLP"}) {
      fs::copy_file(fs::path(PELKARONDE_SOURCE_DIR) / "data" / file, dir / file,
                    fs::copy_options::overwrite_existing);
    }
    return true;
  }();
  (void)copied;
  // Each run starts without a score table, as a first run does.
  fs::remove(dir / "PELKAR.HSC");
  host::sim::run(scriptOf(data, size, dir), &screens::startPELKAR);
  services::dropOpenFiles();
  return 0;
}
