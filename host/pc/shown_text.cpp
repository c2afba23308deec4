/*
 * Copies text through byte for byte where it is printable UTF-8 and writes every other byte as
 * \xNN in lowercase hex. shownText asks printableSequence for the length at each position: a whole
 * sequence is copied, while a zero escapes one byte and tries again from the next.
 */
#include "host/pc/shown_text.hpp"

#include <cstdint>

namespace host {
namespace {

void escaped(std::string& out, unsigned char byte) {
  constexpr char kHex[] = "0123456789abcdef";
  out += "\\x";
  out += kHex[byte >> 4];
  out += kHex[byte & 15];
}

// The length of the well-formed UTF-8 sequence at s[at] that is not a control
// character (C1 controls, U+0080 to U+009F, included), or 0.
std::size_t printableSequence(std::string_view s, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char lead = byte(at);
  // Bytes below 0x20 and 0x7f match no lead range below, so they are escaped.
  if (lead >= 0x20 && lead < 0x7f) return 1;
  std::size_t length = 0;
  std::uint32_t code = 0;
  // Leads 0xc0 and 0xc1 could only start overlong forms, so two-byte sequences need no overlong
  // check later.
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2;
    code = lead & 0x1f;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3;
    code = lead & 0x0f;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4;
    code = lead & 0x07;
  } else {
    return 0;
  }
  if (at + length > s.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xc0) != 0x80) return 0;
    code = code << 6 | (byte(at + i) & 0x3f);
  }
  const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
  const bool surrogate = code >= 0xd800 && code <= 0xdfff;
  // For example, c2 9b decodes to 0x02 << 6 | 0x1b = 0x9b, a C1 control.
  const bool control = code >= 0x80 && code <= 0x9f;
  if (overlong || surrogate || control || code > 0x10ffff) return 0;
  return length;
}

}  // namespace

std::string shownText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = printableSequence(text, at);
    if (length == 0) {
      escaped(out, static_cast<unsigned char>(text[at]));
      // Only the one byte is escaped, so a cut sequence loses just its lead and its continuation
      // bytes are then escaped one by one.
      ++at;
    } else {
      out.append(text.substr(at, length));
      at += length;
    }
  }
  return out;
}

}  // namespace host
