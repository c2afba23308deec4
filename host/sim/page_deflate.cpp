// The page links no zlib. It inflates a compact recording with the
// browser's own DecompressionStream before it hands the program the body
// (inflatedRecordingText), and writes recordings only as text; the rest of
// the program never meets a compact one, and were it handed one, it refuses
// it with a message.
#include <stdexcept>

#include "host/sim/compact_recording.hpp"
#include "host/sim/script.hpp"

namespace host::sim {

std::string deflateRaw(std::string_view /*bytes*/) {
  throw ScriptError("the page writes no compact recording");
}

std::string inflateRaw(std::string_view /*deflated*/, std::size_t /*most*/) {
  throw ScriptError("compact recording: the page reads one only as it inflates it itself");
}

}  // namespace host::sim
