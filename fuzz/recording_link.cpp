// The links' reader: whatever text it is handed as a link is refused with
// one line, or read into a compact recording that the same link, written
// again, carries letter for letter; what it carries is then read by the
// compact reader within a script's limits, or refused with one line. Any
// bytes made into a link come back as they were.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz/support.hpp"
#include "host/sim/compact_recording.hpp"
#include "host/sim/recording_link.hpp"
#include "host/sim/script.hpp"

namespace {

// The link's text read: refused, or a compact recording whose link is the
// very letters it was read from.
void readLink(std::string_view link) {
  std::string compact;
  try {
    compact = host::sim::linkedCompact(link);
  } catch (const host::sim::ScriptError& error) {
    fuzz::checkMessage(error.what());
    return;
  }
  if (!host::sim::isCompactRecording(compact)) std::abort();
  const std::string again = host::sim::recordingLink(compact, "");
  if (!link.ends_with(std::string_view(again).substr(1))) std::abort();
  std::string text;
  try {
    text = host::sim::compactRecordingText(compact);
  } catch (const host::sim::ScriptError& error) {
    fuzz::checkMessage(error.what());
    return;
  }
  if (text.size() > host::sim::kMostScriptBytes) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // The bytes as a link's text, and after a page's address.
  readLink(bytes);
  readLink("https://example.org/pelkaronde/#" + std::string(bytes));
  // The bytes as what a link carries: they come back as they were, behind
  // a compact recording's magic.
  const std::string carried = std::string(host::sim::kCompactMagic) + std::string(bytes);
  if (host::sim::linkedCompact(host::sim::recordingLink(carried, "https://example.org/")) !=
      carried) {
    std::abort();
  }
  return 0;
}
