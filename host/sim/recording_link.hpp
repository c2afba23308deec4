// A recording as a link: the page's address, then `#watch=` and the
// recording's compact form (host/sim/compact_recording.hpp) in base64url
// (RFC 4648, section 5: A-Z a-z 0-9 - _, no padding). A browser never sends
// the part after `#` to the server: the page reads the game from its own
// address, offline too. The programs take a link wherever they take a
// recording's file.
//
// A link comes from anyone. Its text is measured before any of it is
// decoded, decoded in one pass, and what it carries then goes through the
// compact reader with that reader's own limits.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "host/sim/script.hpp"

namespace host::sim {

// What stands before the compact form's letters: in a whole link after the
// page's address, and where a link is handed over without it (`watch=...`).
inline constexpr std::string_view kLinkMark = "#watch=";
inline constexpr std::string_view kLinkWord = "watch=";

// The most text a link may have, address and all. A recording of the most
// inputs a script takes (kMostActions), the pointer moving on the window's
// clock to the nanosecond, is some 5 MB in compact form, 6.5 MB in
// base64url: 8 MiB carries any such recording with its player's files,
// and is already four times what a browser keeps in its address bar
// (Chromium, 2 MiB). Longer text is refused before it is decoded.
inline constexpr std::size_t kMostLinkBytes = 8 << 20;

// Whether a recording named where a file may be is a link: it holds
// `#watch=` or begins with `watch=`.
bool isRecordingLink(std::string_view argument);

// The link of a recording's compact form on the page at `page` (its address
// without a `#` part: one there is left out). With no page, the fragment
// alone (`#watch=...`), which follows any page's address. Throws
// ScriptError when the link would be longer than kMostLinkBytes.
std::string recordingLink(std::string_view compact, std::string_view page);

// The compact recording a link carries: a whole link (`https://.../#watch=...`),
// its fragment (`#watch=...`) or `watch=...`. Anything else, a letter that is
// not base64url's (named with its position, from 1, in `link`), a length
// that no bytes have, text longer than kMostLinkBytes or bytes that are no
// compact recording, is refused with a one-line ScriptError
// ("link: ..."). In time linear in the link's size.
std::string linkedCompact(std::string_view link);

// The text of the recording a link carries, read by the compact reader.
// Throws ScriptError.
std::string linkedRecordingText(std::string_view link);

// The bytes of a recording named where the programs take a recording's
// file: a link's compact recording; else the file's bytes (readScriptFile),
// or, for a file that holds a link on one line (as `--link` writes it: the
// way to hand over a link longer than a command line takes), the compact
// recording that link carries. Throws ScriptError.
std::string namedRecordingBytes(const std::string& named);

// The script so named, read (its folder the file's, or the current one for
// a link). Throws ScriptError.
Script loadNamedScript(const std::string& named);

}  // namespace host::sim
