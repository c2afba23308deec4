#include "host/kit/settings_file.hpp"

#include <gtest/gtest.h>

#include <string>

namespace host {
namespace {

// The page takes a hall's address only through this (host/web/library.js).
TEST(HallAddress, TakesAnHttpOrHttpsHostWithAPathAtMost) {
  for (const char* good : {"http://127.0.0.1:8080", "http://127.0.0.1:8080/", "https://example.org",
                           "https://example.org/hall/", "http://[::1]:9000/"}) {
    EXPECT_EQ(hallAddressProblem(good), "") << good;
  }
}

TEST(HallAddress, RefusesEachAddressWithItsReason) {
  struct Case {
    std::string address;
    std::string why;
  };
  const Case cases[] = {
      {"", "it does not begin with http:// or https://"},
      {"example.org", "it does not begin with http:// or https://"},
      {"ftp://example.org/", "it does not begin with http:// or https://"},
      {"javascript:alert(1)", "it does not begin with http:// or https://"},
      {"https://", "it names no host"},
      {"https:///api", "it names no host"},
      {"https://me:secret@example.org/",
       "it has a name or password before the host, which the page would give away"},
      {"https://example.org/?x=1",
       "position 21: '?': a hall's address has no query or fragment, its API's paths follow it"},
      {"https://example.org/#top",
       "position 21: '#': a hall's address has no query or fragment, its API's paths follow it"},
      {"https://example.org/ hall", "position 21: ' ' has no place in a hall's address"},
      {"https://example.org/\x1b[2J", "position 21: '\\x1b' has no place in a hall's address"},
      {"https://example.org/" + std::string(kMostHallAddressBytes, 'a'),
       "it is longer than 2048 bytes"},
  };
  for (const Case& c : cases) EXPECT_EQ(hallAddressProblem(c.address), c.why) << c.address;
  // The page's own address keeps its words.
  EXPECT_EQ(pageAddressProblem("https://x/ y"),
            "position 11: ' ' has no place in a page's address");
}

}  // namespace
}  // namespace host
