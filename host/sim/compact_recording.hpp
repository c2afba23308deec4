// The compact form of a recording: its text, byte for byte, in a few bytes
// an input, for recordings that travel (a file handed over, a link).
//
// It begins with kCompactMagic and a byte of its layout's version (1, or 2
// for one that holds made-by or check lines or its times in milliseconds),
// then the
// body in raw DEFLATE (no zlib or gzip wrapper, no preset dictionary, so
// that a browser's own DecompressionStream('deflate-raw') inflates it). The
// body, inflated:
//
//   varint  flags: 1 when the text's last line has no newline
//   byte    the unit of its times: 10^unit ns, 0 to 6; or (layout 2) 7,
//           in milliseconds and the nanoseconds past them
//   varint  the byte count of each of the six streams below, in turn
//   the streams, one after the other:
//     lines    a byte for each line of the text (one for the two lines of
//              the recorder's note), saying what it is
//     times    varint time steps, in the unit: an input's from the input
//              before, the end's and a check's too; in milliseconds, two
//              varints a step: the milliseconds from those of the time
//              before, then the nanoseconds past its millisecond
//     moves    zigzag varint steps of the pointer, x then y, from the move
//              before (the first from 0 0)
//     codes    bytes: a key's character and scan code, a button, the
//              start, a check's kind
//     numbers  varints: byte counts, a format version, a final score, a
//              rules version, a check's level
//     bytes    the bytes of names, of the player's files and of lines
//              taken as they are; digests, most significant byte first
//
// Each line of the text is one of a few kinds: the lines a recording's
// writer writes (host/sim/recorder.hpp) are each written back from their
// values in the very words of host/sim/script_words.hpp; any other line is
// kept as its bytes. Streams of like values deflate well: a long game's
// pointer moves take a few bytes each.
//
// Read with the text reader's own limits (host/sim/script.hpp): the body
// inflates to at most kMostScriptBytes, its text too, with at most
// kMostActions inputs, no time past the latest a script may name and no
// file of the player's larger than the game reads. Whatever breaks them or
// the layout is refused with a one-line ScriptError.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace host::sim {

// The first bytes of a compact recording: the first is no text's (never the
// first byte of a character in UTF-8).
inline constexpr std::string_view kCompactMagic = "\x89PKR";
// The layout written when a recording needs it; every earlier one reads.
inline constexpr std::uint8_t kCompactVersion = 2;
inline constexpr std::uint8_t kFirstCompactVersion = 1;
// The magic and the version byte.
inline constexpr std::size_t kCompactHeadBytes = kCompactMagic.size() + 1;

// Whether bytes begin as a compact recording does (its magic).
bool isCompactRecording(std::string_view bytes);

// The compact form of a recording, given as text or in compact form. Throws
// ScriptError for a text the script reader refuses and for a play script
// that is no recording (without a recording's first line): only a recording
// has a compact form.
std::string compactRecording(const std::string& recording);

// The same with its body not deflated: the head, then the body as it
// inflates, for a front end that deflates it with its own (the page, with
// the browser's CompressionStream('deflate-raw')). Its times are written
// the way that takes fewer bytes before deflating. Throws as
// compactRecording does.
std::string inflatedCompactRecording(const std::string& recording);

// The text of a compact recording, byte for byte as it was written.
// Throws ScriptError.
std::string compactRecordingText(std::string_view compact);

// The text of a compact recording whose body was inflated elsewhere (the
// page inflates with the browser's own): `head` is its first
// kCompactHeadBytes, `body` the body inflated. Throws ScriptError.
std::string inflatedRecordingText(std::string_view head, std::string_view body);

// Raw DEFLATE at the best compression.
std::string deflateRaw(std::string_view bytes);
// Raw DEFLATE inflated, refused once it inflates past `most` bytes, when it
// is cut short and when bytes follow its end. Throws ScriptError.
std::string inflateRaw(std::string_view deflated, std::size_t most);

}  // namespace host::sim
