#include "host/pc/keys.hpp"

#include <gtest/gtest.h>

namespace host {
namespace {

TEST(Keys, TextBecomesCodePage437Keys) {
  struct Case {
    const char* utf8;
    std::vector<Key> keys;
  };
  const Case cases[] = {
      {"a", {{'a', 30}}},
      {"Y", {{'Y', 21}}},
      {" ", {{' ', 57}}},
      {"7&", {{'7', 8}, {'&', 8}}},
      {"\xC3\xA9", {{0x82, 0}}},                     // é
      {"\xC3\x84\xC3\xB1", {{0x8E, 0}, {0xA4, 0}}},  // Ä ñ
      {"\xC3\x9F", {{0xE1, 0}}},                     // ß
      {"\xCE\xB1", {{0xE0, 0}}},                     // α
      {"\xC2\xA3", {{0x9C, 0}}},                     // £
      {"\xE2\x96\x91", {{0xB0, 0}}},                 // ░
      {"\xC2\xA0", {{0xFF, 0}}},                     // no-break space
      {"\xE2\x82\xAC", {}},                          // € is not in code page 437
      {"\xC3\xB5", {}},                              // õ neither
      {"\xF0\x9F\x99\x82", {}},                      // nor an emoji
      {"\x7F", {}},                                  // nor a control character
      {"\xC3", {}},                                  // a broken sequence types nothing
      {"\xC0\xAF"
       "b",
       {{'b', 48}}},           // an overlong form neither
      {"\xE9x", {{'x', 45}}},  // a lone Latin-1 byte neither
  };
  for (const auto& c : cases) EXPECT_EQ(keysForText(c.utf8), c.keys) << c.utf8;
}

TEST(Keys, EveryCodePage437CharacterHasOneUnicodeCharacter) {
  // The upper half maps one to one: 128 distinct characters come back.
  int found = 0;
  for (char32_t c = 0x80; c < 0x2600; ++c) {
    if (const auto code = cp437(c); code && *code >= 128 && c != 0x03BC && c != 0x03B2) ++found;
  }
  EXPECT_EQ(found, 128);
  EXPECT_EQ(cp437(U'\u2500'), 0xC4);
  EXPECT_EQ(cp437(U'\u00B5'), 0xE6);
  EXPECT_EQ(cp437(U'\u03BC'), 0xE6);
  EXPECT_EQ(cp437(U'\n'), std::nullopt);
}

}  // namespace
}  // namespace host
