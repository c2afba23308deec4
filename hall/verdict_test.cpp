// The hall's verdict on recordings sent to it: real games are taken for
// what their replay reached; anything else is refused with its reason, and
// a recording writes nothing wherever its lines say.
#include "hall/verdict.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace hall {
namespace {

namespace fs = std::filesystem;

// Reads a kept recording from the source tree's tests/recordings; a missing file gives an empty
// string, which the tests then see refused or mismatched.
std::string kept(const std::string& name) {
  std::ifstream in(fs::path(PELKARONDE_SOURCE_DIR) / "tests" / "recordings" / name,
                   std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Only the first occurrence is replaced. A `from` that is absent fails the test but returns the
// text unchanged, so the case still runs.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const auto at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// The build folder, holding the game's data, used as the data folder each replay copies.
const fs::path kData = PELKARONDE_BINARY_DIR;

TEST(Verdict, ARealGameIsTakenForWhatItsReplayReached) {
  const struct {
    const char* name;
    long long score;
    int level;
    const char* initials;
  } cases[] = {
      {"levels-ten.play", 4293, 10, "LVL"},       {"levels-ten.pkr", 4293, 10, "LVL"},
      {"levels-nine-long.play", 10512, 9, "LVL"}, {"levels-nine-long.pkr", 10512, 9, "LVL"},
      {"page-mouse.play", 984, 3, "PAG"},         {"controller-pad.pkr", 990, 3, "NYP"},
  };
  // The .play and .pkr forms of one game must come out alike: same score, level, initials and one
  // finished game.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Verdict v = judge(kept(c.name), kData);
    EXPECT_TRUE(v.taken) << v.refusal;
    EXPECT_EQ(v.score, c.score);
    EXPECT_EQ(v.level, c.level);
    EXPECT_EQ(v.initials, c.initials);
    EXPECT_EQ(v.games, 1);
  }
}

TEST(Verdict, AnythingElseIsRefusedWithItsReason) {
  const std::string game = kept("page-mouse.play");
  // The kept recordings' own made-by line, so `begun` gets past the rules check and fails only by
  // its length.
  const std::string madeBy = "made-by 0.1 rules 1 data a996d83d\n";
  const std::string begun = "pelkaronde-recording 2\n" + madeBy +
                            "start 12:00:40.00\nfile PELKAR.HSC -\nfile PELKAR.SLW -\nat 0 key n\n";
  const struct {
    const char* name;
    std::string bytes;
    std::string refusal;  // its beginning
  } cases[] = {
      {"bytes of no recording", "\x89PKR\x02garbage", "it is no recording the hall reads: "},
      {"a play script", "start 12:00:00.00\nat 0 key n\nend 90000\n",
       "it is no recording of a game: a play script"},
      {"a recording of the first format",
       "pelkaronde-recording 1\nstart 12:00:40.00\nfile PELKAR.HSC -\nat 0 key n\n",
       "it does not say which rules it was played by"},
      {"other rules", replaced(game, "rules 1 ", "rules 2 "),
       "it was played by other rules (2) than this hall's (1)"},
      {"other data", replaced(game, "data a996d83d", "data 0badc0de"),
       "it was played on other data (0badc0de) than this hall's ("},
      {"hours of play", begun + "at 14400001 key n\n", "it would play for longer than 4 hours"},
      {"hours of waiting", begun + "end 14400001\n", "it would play for longer than 4 hours"},
      {"a click moved to another cell", replaced(game, " mouse 254 ", " mouse 304 "),
       "this recording parts ways at level 1 "},
      // The game cut short as its third level began.
      {"no game that came to its end",
       game.substr(0, game.rfind('\n', game.find(" level 3 start ")) + 1),
       "no game in it came to its end"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Verdict v = judge(c.bytes, kData);
    EXPECT_FALSE(v.taken);
    // Only each refusal's beginning is compared, since its tail can carry the hall's own data word
    // or where the replay parted; every refusal must still be one line.
    EXPECT_EQ(v.refusal.substr(0, c.refusal.size()), c.refusal) << v.refusal;
    EXPECT_EQ(v.refusal.find('\n'), std::string::npos) << v.refusal;
  }
}

TEST(Verdict, ARecordingWritesNothing) {
  const std::string shot = "hall-verdict-shot.png";
  // Any shot left by an earlier run is removed from both places first, so an old file cannot fail
  // the test.
  fs::remove(kData / shot);
  fs::remove(fs::current_path() / shot);
  // A shot and a state dump are slipped in after the key at 5200. The recording must still be
  // taken, with keepInputsOnly dropping both lines.
  const std::string game =
      replaced(kept("page-mouse.play"), "at 5200 key y\n",
               "at 5200 key y\nat 5300 shot " + shot + "\nat 5400 state s.json\n");
  const Verdict v = judge(game, kData);
  EXPECT_TRUE(v.taken) << v.refusal;
  // Neither the data folder nor the working folder may hold the shot afterwards.
  EXPECT_FALSE(fs::exists(kData / shot));
  EXPECT_FALSE(fs::exists(fs::current_path() / shot));
}

}  // namespace
}  // namespace hall
