// The compact recordings' reader: whatever it is handed, a body as the page
// hands it over after inflating it, or a whole compact recording as a file
// holds it, is refused with one line or read into a recording's text within
// the script's limits; and a text read so goes into compact form and back
// to the very same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz/support.hpp"
#include "host/sim/compact_recording.hpp"
#include "host/sim/script.hpp"

namespace {

// A text the reader made: within the limits, and lossless both ways.
void checkText(const std::string& text) {
  if (text.size() > host::sim::kMostScriptBytes) std::abort();
  host::sim::Script script;
  try {
    script = host::sim::parseScript(text, ".");
  } catch (const host::sim::ScriptError& error) {
    fuzz::checkMessage(error.what());
    return;
  }
  if (!script.recording || script.actions.size() > host::sim::kMostActions) std::abort();
  const std::string compact = host::sim::compactRecording(text);
  if (host::sim::compactRecordingText(compact) != text) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::string head(host::sim::kCompactMagic);
  head += static_cast<char>(host::sim::kCompactVersion);
  // The bytes as a body inflated by the page, as a body in DEFLATE after a
  // compact recording's head, and as they are.
  for (int way = 0; way < 3; ++way) {
    std::string text;
    try {
      if (way == 0) {
        text = host::sim::inflatedRecordingText(head, bytes);
      } else if (way == 1) {
        text = host::sim::compactRecordingText(head + bytes);
      } else {
        text = host::sim::compactRecordingText(bytes);
      }
    } catch (const host::sim::ScriptError& error) {
      fuzz::checkMessage(error.what());
      continue;
    }
    checkText(text);
  }
  return 0;
}
