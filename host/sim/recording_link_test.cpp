#include "host/sim/recording_link.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "host/sim/compact_recording.hpp"
#include "host/sim/script.hpp"

namespace host::sim {
namespace {

const std::string kMagicAndVersion = std::string(kCompactMagic) + '\x01';

// A recording as the recorder writes one: a key, moves at the window's
// nanoseconds, a press and a release, the closing and the final score.
const std::string kRecording =
    "pelkaronde-recording 1\n"
    "start 21:30:15.42\n"
    "file PELKAR.HSC 4141412c3132302c310d0a\n"
    "file PELKAR.SLW -\n"
    "at 329.552407 key n\n"
    "at 7560.376749 mouse 500 120\n"
    "at 7689.556162 press\n"
    "at 7845.038692 release\n"
    "at 95210.5 quit\n"
    "# final score 291, level 2\n";

// What a link is refused for, the message whole.
std::string refusal(std::string_view link) {
  try {
    linkedCompact(link);
  } catch (const ScriptError& error) {
    return error.what();
  }
  return "(taken)";
}

// Letters written as base64url: the magic and version byte, and the bytes
// 0xFE 0xFF, whose letters are the two that are not base64's.
TEST(RecordingLink, IsBase64urlWithoutPadding) {
  EXPECT_EQ(recordingLink(kMagicAndVersion, ""), "#watch=iVBLUgE");
  EXPECT_EQ(recordingLink(kMagicAndVersion + "\xfe\xff", ""), "#watch=iVBLUgH-_w");
  EXPECT_EQ(recordingLink(kMagicAndVersion + std::string(3, '\0'), "https://example.org/p/"),
            "https://example.org/p/#watch=iVBLUgEAAAA");
  // A page's own `#` part is left out.
  EXPECT_EQ(recordingLink(kMagicAndVersion, "https://example.org/p/index.html?x=1#top"),
            "https://example.org/p/index.html?x=1#watch=iVBLUgE");
}

// Any bytes, of every length modulo 3, come back as they were.
TEST(RecordingLink, AnyBytesComeBackAsTheyWere) {
  std::mt19937 random(4648);
  for (std::size_t size = 0; size < 40; ++size) {
    SCOPED_TRACE(size);
    std::string bytes = kMagicAndVersion;
    for (std::size_t i = 0; i < size; ++i) bytes += static_cast<char>(random() & 0xFF);
    EXPECT_EQ(linkedCompact(recordingLink(bytes, "https://example.org/")), bytes);
    EXPECT_EQ(linkedCompact(recordingLink(bytes, "")), bytes);
  }
}

// A recording's compact form, through a link in each shape that is
// taken, is the very bytes again, and reads as the very text.
TEST(RecordingLink, EachShapeCarriesTheCompactFormByteForByte) {
  const std::string compact = compactRecording(kRecording);
  const std::string fragment = recordingLink(compact, "");
  ASSERT_TRUE(fragment.starts_with("#watch=")) << fragment;
  const std::string shapes[] = {
      "https://example.org/pelkaronde/" + fragment,
      "https://example.org/pelkaronde/index.html?lang=en" + fragment,
      "http://127.0.0.1:8000/" + fragment,
      recordingLink(compact, "https://example.org/pelkaronde/"),
      fragment,
      fragment.substr(1),  // watch=...
  };
  for (const std::string& link : shapes) {
    SCOPED_TRACE(link);
    EXPECT_TRUE(isRecordingLink(link));
    EXPECT_EQ(linkedCompact(link), compact);
    EXPECT_EQ(linkedRecordingText(link), kRecording);
  }
}

TEST(RecordingLink, OnlyWhatHoldsTheMarkIsTakenForALink) {
  const struct {
    std::string_view argument;
    bool link;
  } cases[] = {
      {"game.play", false},
      {"watch=iVBLUgE", true},
      {"#watch=iVBLUgE", true},
      {"dir/#watch=x", true},
      {"replays/watch.play", false},
      {"my watch=x", false},
      {"#watch", false},
      {"https://example.org/#play=x", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isRecordingLink(c.argument), c.link) << c.argument;
}

// Everything but a link to a game, or a link that is damaged, is refused
// in one line saying why; a wrong letter is named with its place.
TEST(RecordingLink, RefusesAnythingElseInOneLine) {
  const std::string notALink = "link: it is no link to a game: it has no '#watch='";
  const std::string otherPart =
      "link: it is no link to a game: its part after '#' does not begin with 'watch='";
  const std::string empty = "link: it carries no game: nothing follows 'watch='";
  const std::string letters = "' is not a letter of base64url (A-Z, a-z, 0-9, - and _)";
  const struct {
    const char* name;
    std::string link;
    std::string error;
  } cases[] = {
      {"nothing", "", notALink},
      {"a page without a game", "https://example.org/pelkaronde/", notALink},
      {"a recording's file", "game.play", notALink},
      {"another part", "https://example.org/#play=iVBLUgE", otherPart},
      {"the mark in capitals", "#WATCH=iVBLUgE", otherPart},
      {"the mark without its '='", "#watchiVBLUgE", otherPart},
      {"no letters", "watch=", empty},
      {"no letters after a page", "https://example.org/#watch=", empty},
      {"a letter of no base64", "watch=iVBL*gE", "link: position 11: '*" + letters},
      {"padding", "#watch=iVBLUgE=", "link: position 15: '=" + letters + "; a link has no padding"},
      {"base64's own letters", "https://e.org/#watch=iVB+UgE",
       "link: position 25: '+" + letters + "; a link has - and _ where base64 has + and /"},
      {"a newline after it", "watch=iVBLUgE\n", "link: position 14: '\\x0a" + letters},
      {"a letter of UTF-8", "watch=iVBLU\xc3\xa9", "link: position 12: '\\xc3" + letters},
      {"a terminal's codes", "#watch=\x1b]0;x\x07", "link: position 8: '\\x1b" + letters},
      {"a blank in the page's address", "https://exa mple.org/#watch=iVBLUgE",
       "link: position 12: ' ' has no place in a page's address"},
      {"a control byte in the page's address", "https://example.org/\x1b[2J#watch=iVBLUgE",
       "link: position 21: '\\x1b' has no place in a page's address"},
      {"a letter too many or too few", "watch=iVBLU",
       "link: 5 letters of base64url are no whole number of bytes: is it cut short?"},
      {"bits past its bytes", "watch=iVBLUgF",
       "link: its last letter holds bits past its bytes: it was not written as a link"},
      {"bytes of no compact recording", "watch=AAAAAAAA",
       "link: what it carries is no compact recording"},
      {"a recording's text", recordingLink(kRecording, "").substr(1),
       "link: what it carries is no compact recording"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(refusal(c.link), c.error);
  }
}

// What a link carries goes through the compact reader, with its limits.
TEST(RecordingLink, WhatItCarriesIsReadByTheCompactReader) {
  const std::string compact = compactRecording(kRecording);
  const std::string cut = recordingLink(compact.substr(0, compact.size() / 2), "");
  try {
    linkedRecordingText(cut);
    ADD_FAILURE() << "a cut recording was read";
  } catch (const ScriptError& error) {
    EXPECT_EQ(std::string(error.what()), "compact recording: its body ends early (cut short?)");
  }
}

// A link kept in a file (the way past a command line's length) is read as
// the recording it carries; a file that only looks like one is refused as a
// link is, and a recording's own file is read as it is.
TEST(RecordingLink, AFileThatHoldsALinkIsTheRecordingItCarries) {
  const std::filesystem::path dir = std::filesystem::path(testing::TempDir()) / "held_links";
  std::filesystem::create_directories(dir);
  const std::string link = recordingLink(compactRecording(kRecording), "https://example.org/p/");
  const struct {
    const char* name;
    std::string bytes;
    std::string read;     // the recording's text, or the refusal
    bool begins = false;  // what is read only begins so
  } cases[] = {
      {"whole.link", link + "\n", kRecording},
      {"fragment.link", link.substr(link.find('#')), kRecording},
      {"word.link", link.substr(link.find('#') + 1) + "\n", kRecording},
      {"game.play", kRecording, kRecording},
      {"broken.link", "#watch=iVBL*gE\n",
       "link: position 12: '*' is not a letter of base64url (A-Z, a-z, 0-9, - and _)"},
      // Not one line: no link, and no script either.
      {"two.link", link + "\n" + link + "\n", "script line 1: unknown command 'https://", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(dir / c.name, std::ios::binary) << c.bytes;
    std::string read;
    try {
      const std::string bytes = namedRecordingBytes((dir / c.name).string());
      read = isCompactRecording(bytes) ? compactRecordingText(bytes) : bytes;
      EXPECT_EQ(loadNamedScript((dir / c.name).string()).actions.size(),
                parseScript(kRecording, ".").actions.size());
    } catch (const ScriptError& error) {
      read = error.what();
    }
    EXPECT_EQ(read.substr(0, c.read.size()), c.read);
    EXPECT_TRUE(c.begins || read.size() == c.read.size()) << read;
  }
}

// Text longer than a link may be is refused before a letter of it is
// decoded: here its first letter is wrong, and that is not what is told.
// Text of exactly the most is decoded.
TEST(RecordingLink, TheLengthIsCheckedBeforeDecoding) {
  std::string longest = "watch=";
  longest.resize(kMostLinkBytes, 'A');
  EXPECT_EQ(refusal(longest), "link: what it carries is no compact recording");
  std::string longer = "watch=*";
  longer.resize(kMostLinkBytes + 1, 'A');
  EXPECT_EQ(refusal(longer), "link: it is longer than 8 MiB, more than any link carries");
  EXPECT_EQ(refusal("https://example.org/#" + longer),
            "link: it is longer than 8 MiB, more than any link carries");

  // No link is made longer than one is read.
  const std::size_t most = (kMostLinkBytes - 7) / 4 * 3;  // "#watch=" and whole groups
  EXPECT_EQ(recordingLink(std::string(most, 'x'), "").size(), kMostLinkBytes - 1);
  try {
    recordingLink(std::string(most + 3, 'x'), "");
    ADD_FAILURE() << "a link longer than the most was made";
  } catch (const ScriptError& error) {
    EXPECT_EQ(std::string(error.what()),
              "the recording's link would be longer than 8 MiB, more than a link carries: hand "
              "it over as a file");
  }
  try {
    recordingLink(kMagicAndVersion, "https://example.org/my page/");
    ADD_FAILURE() << "a link was made on an address with a blank";
  } catch (const ScriptError& error) {
    EXPECT_EQ(std::string(error.what()),
              "the page's address: position 23: ' ' has no place in a page's address");
  }
}

}  // namespace
}  // namespace host::sim
