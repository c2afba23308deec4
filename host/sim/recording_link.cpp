#include "host/sim/recording_link.hpp"

#include <array>
#include <cstdint>
#include <filesystem>

#include "host/kit/settings_file.hpp"
#include "host/pc/shown_text.hpp"
#include "host/sim/compact_recording.hpp"
#include "host/sim/script.hpp"

namespace host::sim {
namespace {

constexpr std::string_view kLetters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// Each byte's value as a letter of base64url, or kNoLetter.
constexpr std::uint8_t kNoLetter = 0xFF;
constexpr std::array<std::uint8_t, 256> kValues = [] {
  std::array<std::uint8_t, 256> values{};
  values.fill(kNoLetter);
  for (std::size_t i = 0; i < kLetters.size(); ++i) {
    values[static_cast<unsigned char>(kLetters[i])] = static_cast<std::uint8_t>(i);
  }
  return values;
}();

[[noreturn]] void refuse(const std::string& why) {
  throw ScriptError("link: " + why);
}

std::string mib(std::size_t bytes) {
  return std::to_string(bytes >> 20) + " MiB";
}

// The letters of base64url for `bytes`, without padding.
std::string encoded(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() * 4 + 2) / 3);
  std::size_t i = 0;
  const auto at = [&bytes](std::size_t n) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[n]));
  };
  for (; i + 3 <= bytes.size(); i += 3) {
    const std::uint32_t n = at(i) << 16 | at(i + 1) << 8 | at(i + 2);
    for (const int shift : {18, 12, 6, 0}) out += kLetters[(n >> shift) & 63];
  }
  if (bytes.size() - i == 1) {
    const std::uint32_t n = at(i) << 16;
    for (const int shift : {18, 12}) out += kLetters[(n >> shift) & 63];
  } else if (bytes.size() - i == 2) {
    const std::uint32_t n = at(i) << 16 | at(i + 1) << 8;
    for (const int shift : {18, 12, 6}) out += kLetters[(n >> shift) & 63];
  }
  return out;
}

// A letter that is not base64url's, at `position` (from 1) of the link.
[[noreturn]] void wrongLetter(char c, std::size_t position) {
  std::string why = "position " + std::to_string(position) + ": '" +
                    host::shownText(std::string_view(&c, 1)) + "' is not a letter of base64url " +
                    "(A-Z, a-z, 0-9, - and _)";
  if (c == '=') why += "; a link has no padding";
  if (c == '+' || c == '/') why += "; a link has - and _ where base64 has + and /";
  refuse(why);
}

// The bytes of base64url letters that begin at `offset` (from 0) of the link.
std::string decoded(std::string_view letters, std::size_t offset) {
  if (letters.empty()) refuse("it carries no game: nothing follows 'watch='");
  std::string out;
  out.reserve(letters.size() / 4 * 3 + 2);
  std::uint32_t bits = 0;
  int held = 0;  // bits in `bits` not yet given out
  for (std::size_t i = 0; i < letters.size(); ++i) {
    const std::uint8_t value = kValues[static_cast<unsigned char>(letters[i])];
    if (value == kNoLetter) wrongLetter(letters[i], offset + i + 1);
    bits = (bits << 6 | value) & 0xFFFFFF;
    held += 6;
    if (held >= 8) {
      held -= 8;
      out += static_cast<char>((bits >> held) & 0xFF);
    }
  }
  // Whole bytes take 4 letters for 3 bytes, 2 for 1 and 3 for 2, never 1
  // more; and the bits that a last letter holds past its bytes are 0 as
  // written.
  if (letters.size() % 4 == 1) {
    refuse(std::to_string(letters.size()) +
           " letters of base64url are no whole number of bytes: is it cut short?");
  }
  if ((bits & ((1u << held) - 1)) != 0) {
    refuse("its last letter holds bits past its bytes: it was not written as a link");
  }
  return out;
}

// What is wrong with a page's address: a blank or a control byte, which no
// address has ("" when none is there).
}  // namespace

bool isRecordingLink(std::string_view argument) {
  return argument.starts_with(kLinkWord) || argument.find(kLinkMark) != std::string_view::npos;
}

std::string recordingLink(std::string_view compact, std::string_view page) {
  page = page.substr(0, page.find('#'));
  if (const std::string why = host::pageAddressProblem(page); !why.empty()) {
    throw ScriptError("the page's address: " + why);
  }
  // Measured before it is written: four letters for three bytes.
  const auto letters = [](std::size_t n) { return n / 3 * 4 + (n % 3 == 0 ? 0 : n % 3 + 1); };
  if (compact.size() > kMostLinkBytes ||
      page.size() + kLinkMark.size() + letters(compact.size()) > kMostLinkBytes) {
    throw ScriptError("the recording's link would be longer than " + mib(kMostLinkBytes) +
                      ", more than a link carries: hand it over as a file");
  }
  std::string link(page);
  link += kLinkMark;
  link += encoded(compact);
  return link;
}

std::string linkedCompact(std::string_view link) {
  // Measured before anything else is looked at.
  if (link.size() > kMostLinkBytes) {
    refuse("it is longer than " + mib(kMostLinkBytes) + ", more than any link carries");
  }
  std::size_t from = 0;
  if (link.starts_with(kLinkWord)) {
    from = kLinkWord.size();
  } else {
    const std::size_t hash = link.find('#');
    if (hash == std::string_view::npos) refuse("it is no link to a game: it has no '#watch='");
    if (!link.substr(hash).starts_with(kLinkMark)) {
      refuse("it is no link to a game: its part after '#' does not begin with 'watch='");
    }
    if (const std::string why = host::pageAddressProblem(link.substr(0, hash)); !why.empty())
      refuse(why);
    from = hash + kLinkMark.size();
  }
  std::string compact = decoded(link.substr(from), from);
  if (!isCompactRecording(compact)) refuse("what it carries is no compact recording");
  return compact;
}

std::string linkedRecordingText(std::string_view link) {
  return compactRecordingText(linkedCompact(link));
}

std::string namedRecordingBytes(const std::string& named) {
  if (isRecordingLink(named)) return linkedCompact(named);
  std::string bytes = readScriptFile(named);
  // A link kept in a file, as --link writes one: a line that begins as a
  // link does. No recording or play script begins so.
  std::string_view line(bytes);
  if (line.ends_with('\n')) line.remove_suffix(1);
  const bool link = line.starts_with(kLinkMark) || line.starts_with(kLinkWord) ||
                    line.starts_with("https://") || line.starts_with("http://");
  if (link && line.find('\n') == std::string_view::npos) return linkedCompact(line);
  return bytes;
}

Script loadNamedScript(const std::string& named) {
  const std::filesystem::path folder =
      isRecordingLink(named) ? std::filesystem::path() : std::filesystem::path(named).parent_path();
  return parseScript(namedRecordingBytes(named), folder.empty() ? "." : folder);
}

}  // namespace host::sim
