// Raw DEFLATE by zlib, for the compact form of recordings.
#include <zlib.h>

#include <climits>
#include <new>
#include <stdexcept>

#include "host/sim/compact_recording.hpp"
#include "host/sim/script.hpp"

namespace host::sim {
namespace {

// Raw DEFLATE: negative window bits, no header and no check value.
constexpr int kRawWindowBits = -MAX_WBITS;

// Every refusal of bad input is a ScriptError, prefixed so the message names the compact
// recording.
[[noreturn]] void refuse(const std::string& why) {
  throw ScriptError("compact recording: " + why);
}

}  // namespace

std::string deflateRaw(std::string_view bytes) {
  // Keeps the input, and deflateBound's result a little above it, within the unsigned int counts a
  // single deflate call takes.
  if (bytes.size() > UINT_MAX / 2) throw std::length_error("too much to deflate at once");
  z_stream z{};
  // Highest compression level and memory level, with no zlib header or checksum.
  if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, kRawWindowBits, 9, Z_DEFAULT_STRATEGY) !=
      Z_OK) {
    throw std::bad_alloc();
  }
  // Sized to deflateBound so that one Z_FINISH call can finish the stream; it is then cut to
  // total_out.
  std::string out(deflateBound(&z, static_cast<uLong>(bytes.size())), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  z.avail_in = static_cast<uInt>(bytes.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  const int status = deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  if (status != Z_STREAM_END) throw std::logic_error("zlib did not deflate a whole body");
  return out;
}

std::string inflateRaw(std::string_view deflated, std::size_t most) {
  if (deflated.size() > UINT_MAX) refuse("its body is larger than any");
  z_stream z{};
  if (inflateInit2(&z, kRawWindowBits) != Z_OK) throw std::bad_alloc();
  // Ends the inflate state on every way out, including the exceptions thrown by refuse.
  struct Ending {
    z_stream& z;
    ~Ending() { inflateEnd(&z); }
  } ending{z};
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(deflated.data()));
  z.avail_in = static_cast<uInt>(deflated.size());
  std::string out;
  char block[1 << 16];
  for (;;) {
    z.next_out = reinterpret_cast<Bytef*>(block);
    z.avail_out = sizeof block;
    const int status = inflate(&z, Z_NO_FLUSH);
    const std::size_t got = sizeof block - z.avail_out;
    // Never more than the cap, however small the stream that asks for it.
    if (got > most - out.size()) {
      refuse("its body inflates past " + std::to_string(most >> 20) + " MiB");
    }
    out.append(block, got);
    if (status == Z_STREAM_END) break;
    if (status == Z_OK) continue;
    // Asking for more input when none is left means the stream stops before its end.
    if (status == Z_BUF_ERROR && z.avail_in == 0) refuse("its body ends early (cut short?)");
    if (status == Z_MEM_ERROR) throw std::bad_alloc();
    refuse(std::string("its body is no DEFLATE stream (") + (z.msg != nullptr ? z.msg : "") + ")");
  }
  // Anything after the stream's end is refused rather than ignored.
  if (z.avail_in != 0) refuse("bytes follow its body's end");
  return out;
}

}  // namespace host::sim
