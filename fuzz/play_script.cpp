// The play-script reader and the outputs it asks for: a script is refused
// with a message or read, in one pass, into actions in time order, within
// its end and its limits, carrying only the player's files, naming a game
// directory only inside its own folder; and its outputs, written as the
// runner writes them, land inside the output folder and nowhere else,
// neither over a file nor through a link found there.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "fuzz/support.hpp"
#include "host/pc/files.hpp"
#include "host/sim/compact_recording.hpp"
#include "host/sim/output_folder.hpp"
#include "host/sim/script.hpp"

namespace {

namespace fs = std::filesystem;

constexpr const char* kPlayerBytes = "AAA,120,1\r\n";

std::string contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The work folder: the script's folder with a file of the player's, and the
// output folder holding a file and links out of it that a script may name.
struct Folders {
  fs::path root, scripts, outputs;
  Folders() {
    root = fuzz::workDirectory("play_script");
    scripts = root / "scripts";
    outputs = root / "outputs";
    fs::create_directories(scripts);
    std::ofstream(scripts / "PELKAR.HSC", std::ios::binary) << kPlayerBytes;
  }
  // The output folder as each input finds it.
  void reset() const {
    fs::remove_all(outputs);
    fs::create_directories(outputs);
    std::ofstream(outputs / "table.hsc", std::ios::binary) << kPlayerBytes;
    fs::create_directory_symlink(scripts, outputs / "up");
    fs::create_symlink(scripts / "PELKAR.HSC", outputs / "t.hsc");
  }
  // Nothing outside the output folder changed, nor its own file and links.
  void check() const {
    if (contents(scripts / "PELKAR.HSC") != kPlayerBytes) std::abort();
    if (contents(outputs / "table.hsc") != kPlayerBytes) std::abort();
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
      const fs::path inside = entry.path().lexically_relative(outputs);
      const bool inOutputs = !inside.empty() && *inside.begin() != "..";
      if (!inOutputs && entry.path() != scripts && entry.path() != scripts / "PELKAR.HSC" &&
          entry.path() != outputs) {
        std::abort();
      }
    }
    if (!fs::is_symlink(outputs / "up") || !fs::is_symlink(outputs / "t.hsc")) std::abort();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Folders folders;
  const std::string text(reinterpret_cast<const char*>(data), size);
  host::sim::Script script;
  const std::uint64_t before = host::sim::scriptBytesLookedAt();
  bool refused = false;
  try {
    script = host::sim::parseScript(text, folders.scripts, folders.outputs);
  } catch (const host::sim::ScriptError&) {
    refused = true;
  }
  // Read in one pass: each byte looked at a bounded number of times (of a
  // compact recording, each byte of the text it holds).
  std::size_t textSize = size;
  if (host::sim::isCompactRecording(text)) {
    try {
      textSize = host::sim::compactRecordingText(text).size();
    } catch (const host::sim::ScriptError&) {
    }
  }
  if (host::sim::scriptBytesLookedAt() - before > 16 * (textSize + 1)) std::abort();
  if (refused) return 0;
  // Only the player's files, each once.
  for (std::size_t i = 0; i < script.files.size(); ++i) {
    if (!host::sim::isPlayersFile(script.files[i].name)) std::abort();
    for (std::size_t j = 0; j < i; ++j) {
      if (host::sameIgnoringCase(script.files[i].name, script.files[j].name)) std::abort();
    }
  }
  if (script.actions.size() > host::sim::kMostActions) std::abort();
  if (script.directoryNamed) {
    const auto inside = script.directory.lexically_relative(folders.scripts);
    if (inside.empty() || *inside.begin() == "..") std::abort();
  }
  host::Nanos previous = 0;
  for (const auto& action : script.actions) {
    if (action.at < previous) std::abort();
    if (script.end && action.at > *script.end) std::abort();
    previous = action.at;
  }
  // The outputs, as the runner writes them.
  folders.reset();
  host::sim::OutputFolder outputs(folders.outputs);
  std::string error;
  for (std::size_t i = 0; i < script.outputs.size() && i < 16; ++i) {
    outputs.write(script.outputs[i].file, "output", error);
  }
  folders.check();
  return 0;
}
