// The play-script reader: a script is refused with a message or read into
// actions in time order, within its end, writing only inside the output folder
// and naming a game directory only inside its own folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "host/sim/script.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::filesystem::path folder = "/fuzz/scripts", outputs = "/fuzz/outputs";
  host::sim::Script script;
  try {
    script = host::sim::parseScript(text, folder, outputs);
  } catch (const host::sim::ScriptError&) {
    return 0;
  }
  if (script.directoryNamed) {
    const auto inside = script.directory.lexically_relative(folder);
    if (inside.empty() || *inside.begin() == "..") std::abort();
  }
  host::Nanos previous = 0;
  for (const auto& action : script.actions) {
    if (action.at < previous) std::abort();
    if (script.end && action.at > *script.end) std::abort();
    previous = action.at;
    if (action.file.empty()) continue;
    const auto inside = action.file.lexically_relative(outputs);
    if (inside.empty() || *inside.begin() == "..") std::abort();
    for (const auto& part : action.file) {
      if (part == "..") std::abort();
    }
  }
  return 0;
}
