// The order of the top-five table and what the file's lines are taken to be.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screens/score_table.hpp"

namespace screens {
namespace {

// Slots 1-5 from the given (initials, score) pairs, the new result in slot 6.
ScoreTable tableOf(const std::vector<std::pair<std::string, std::string>>& old,
                   const std::string& newInitials, const std::string& newScore) {
  // Old records get level 1 and the new one level 2, so after ordering a record's level shows
  // whether it was old or new; slot 0 stays default.
  ScoreTable table;
  for (std::size_t k = 0; k < old.size(); ++k) {
    table[k + 1] = ScoreRecord{old[k].first, old[k].second, "1"};
  }
  table[6] = ScoreRecord{newInitials, newScore, "2"};
  return table;
}

// With one-letter initials each character stands for one slot, slot 1 first.
std::string initialsOf(const ScoreTable& table) {
  std::string order;
  for (int k = 1; k <= 6; ++k) order += table[k].initials;
  return order;
}

struct OrderCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> old;
  std::string newScore;
  std::string expected;  // initials of slots 1-6 after ordering
};

// Ties do not follow one simple rule. In one tie among three, C ends up before B yet N after both,
// while all equal reverses the whole order to NEDCBA. The zeros of new best come out as D, C, B
// with E last.
TEST(ScoreOrder, TiesAreSettledByTheExchangeProcedure) {
  const std::vector<OrderCase> cases = {
      {"one tie among three",
       {{"A", "500"}, {"B", "400"}, {"C", "400"}, {"D", "300"}, {"E", "300"}},
       "400",
       "ACBNDE"},
      {"all equal",
       {{"A", "500"}, {"B", "500"}, {"C", "500"}, {"D", "500"}, {"E", "500"}},
       "500",
       "NEDCBA"},
      {"tie on the fifth",
       {{"A", "900"}, {"B", "800"}, {"C", "700"}, {"D", "600"}, {"E", "500"}},
       "500",
       "ABCDNE"},
      {"below the fifth",
       {{"A", "900"}, {"B", "800"}, {"C", "700"}, {"D", "600"}, {"E", "500"}},
       "499",
       "ABCDEN"},
      {"new best", {{"A", "900"}, {"B", "0"}, {"C", "0"}, {"D", "0"}, {"E", "0"}}, "901", "NADCBE"},
  };
  for (const OrderCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScoreTable table = tableOf(c.old, "N", c.newScore);
    orderScores(table);
    EXPECT_EQ(initialsOf(table), c.expected);
  }
}

// N's level 2 arriving in slot 1 and A's level 1 in slot 2 show the whole record moved, not only
// its score text.
TEST(ScoreOrder, AllThreeFieldsMoveTogether) {
  ScoreTable table =
      tableOf({{"A", "10"}, {"B", "0"}, {"C", "0"}, {"D", "0"}, {"E", "0"}}, "N", "200");
  orderScores(table);
  EXPECT_EQ(table[1].initials, "N");
  EXPECT_EQ(table[1].score, "200");
  EXPECT_EQ(table[1].level, "2");
  EXPECT_EQ(table[2].level, "1");
}

// Leading blanks are skipped and reading stops at the first non-digit, so 300x counts as 300 and a
// bare dash as 0.
TEST(ScoreOrder, TextThatIsNoNumberCountsAsZero) {
  EXPECT_EQ(scoreValue(ScoreRecord{"---", "-", "-"}), 0);
  EXPECT_EQ(scoreValue(ScoreRecord{"A", "  120", "1"}), 120);
  EXPECT_EQ(scoreValue(ScoreRecord{"A", "300x", "1"}), 300);
}

// A line, the fields splitRecordLine should give for it, and whether isScoreRecord takes those
// fields as a record.
struct LineCase {
  const char* line;
  std::vector<std::string> fields;
  bool record;
};

// Fields lose surrounding blanks and quotes. A record needs exactly three fields free of control
// bytes such as 1 and 127, while bytes above 127 are kept. An unclosed quote gives four empty
// fields.
TEST(ScoreFileLines, ThreeReadableFieldsAreARecord) {
  const std::vector<LineCase> cases = {
      {"---,0,-", {"---", "0", "-"}, true},
      {"J  ,150,1", {"J", "150", "1"}, true},
      {" AB ,  90 ,12  ", {"AB", "90", "12"}, true},
      {"\"ABC\",300,4", {"ABC", "300", "4"}, true},
      // Unusual but readable: kept as they are, the score counts as the
      // number it begins with.
      {"ABCD,300,4", {"ABCD", "300", "4"}, true},
      {",800,1", {"", "800", "1"}, true},
      {"E,300x,1", {"E", "300x", "1"}, true},
      {"AB,3x0,4", {"AB", "3x0", "4"}, true},
      {"AB,300,four", {"AB", "300", "four"}, true},
      {"ABC,300,", {"ABC", "300", ""}, true},
      {"\xC9T\xC9,300,4", {"\xC9T\xC9", "300", "4"}, true},
      {"", {""}, false},
      {"ABC,300", {"ABC", "300"}, false},
      {"ABC,300,4,", {"ABC", "300", "4", ""}, false},
      {"A\x01,300,4", {"A\x01", "300", "4"}, false},
      {"AB,300,4\x7f", {"AB", "300", "4\x7f"}, false},
      // A comma inside a field would make two fields once written back.
      {"\"A,B\",300,4", {"A,B", "300", "4"}, false},
      {"\"AB,300,4", {"", "", "", ""}, false},
      // Too large a number to compare.
      {"AB,1E999,4", {"AB", "1E999", "4"}, false},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.line);
    const std::vector<std::string> fields = splitRecordLine(c.line);
    EXPECT_EQ(fields, c.fields);
    EXPECT_EQ(isScoreRecord(fields), c.record);
  }
}

TEST(ScoreFileLines, AHugeLineIsNoRecord) {
  // 5000 characters are too many for the initials, and 5000 nines too large a score, as 1E999 is.
  EXPECT_FALSE(isScoreRecord(splitRecordLine(std::string(5000, 'A') + ",100,1")));
  EXPECT_FALSE(isScoreRecord(splitRecordLine("AB," + std::string(5000, '9') + ",1")));
}

}  // namespace
}  // namespace screens

namespace screens {
namespace {

// defaults holds score 0 in slot 5, so only the floor of 100 counts. fifthAt150 holds 650 - 100k,
// that is 550, 450, 350, 250 and 150, so 149 fails and 150 ties the fifth and enters.
TEST(ScoreEntry, ScoresFromOneHundredUpAndNotBelowTheFifthEnter) {
  const ScoreTable defaults;
  ScoreTable fifthAt150;
  for (int k = 1; k <= 5; ++k) fifthAt150[k] = ScoreRecord{"A", std::to_string(650 - 100 * k), "1"};
  struct Case {
    double score;
    const ScoreTable* table;
    bool enters;
  };
  const std::vector<Case> cases = {
      {99, &defaults, false},    {100, &defaults, true},   {0, &defaults, false},
      {149, &fifthAt150, false}, {150, &fifthAt150, true}, {151, &fifthAt150, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.score);
    EXPECT_EQ(entersTable(c.score, *c.table), c.enters);
  }
}

}  // namespace
}  // namespace screens
