// The hall's parts on their own: names as the game takes them, escaping,
// the board's periods, and the store's queue, which takes each sender's
// games in turn and survives a stop in the middle of a verification.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "hall/board_page.hpp"
#include "hall/digest.hpp"
#include "hall/store.hpp"

namespace hall {
namespace {

namespace fs = std::filesystem;

TEST(HallNames, AsTheGameTakesInitialsAndEscaped) {
  const struct {
    const char* sent;
    const char* name;
  } names[] = {
      {"abc", "ABC"},   {"Zoe Smith", "ZOE"}, {"<b>x</b>", "BXB"}, {"", "???"},
      {"12 !?", "???"}, {"a", "A"},           {"[_`z", "[_`"},     {"\xc3\xa9t\xc3\xa9", "T"},
  };
  for (const auto& n : names) EXPECT_EQ(nameAsTyped(n.sent), n.name) << n.sent;
  EXPECT_EQ(escapedHtml("<a href=\"x\">'&'</a>"),
            "&lt;a href=&quot;x&quot;&gt;&#39;&amp;&#39;&lt;/a&gt;");
}

TEST(HallBoard, PeriodsBeginOnTheFirstOfTheMonthAndOnMonday) {
  // Thursday 2026-12-17 15:04:05 UTC.
  const std::int64_t now = 1797519845;
  EXPECT_EQ(dayOf(now), "2026-12-17");
  EXPECT_EQ(dayOf(periodStart(Period::week, now)), "2026-12-14");
  EXPECT_EQ(dayOf(periodStart(Period::month, now)), "2026-12-01");
  EXPECT_EQ(periodStart(Period::week, now) % 86400, 0);
  EXPECT_EQ(periodStart(Period::all, now), 0);
  // A Monday is its own week's first day.
  EXPECT_EQ(periodStart(Period::week, periodStart(Period::week, now) + 5),
            periodStart(Period::week, now));
}

TEST(HallBoard, ThePageEscapesWhatItShows) {
  BoardPage board;
  board.total = 1;
  board.entries.push_back(BoardEntry{1, "0123456789abcdef", "<i>", 984, 3, 1797519845});
  const std::string html = boardHtml(board, Period::all, 1, 50);
  EXPECT_NE(html.find("<td>&lt;i&gt;</td>"), std::string::npos);
  EXPECT_EQ(html.find("<i>"), std::string::npos);
  EXPECT_NE(html.find("href=\"/g/0123456789abcdef\">Watch</a>"), std::string::npos);
}

class StoreTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ =
        fs::temp_directory_path() / ("hall-store-" + std::to_string(::getpid()) + "-" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  static SentGame sent(const std::string& sender, int n) {
    SentGame g;
    g.bytes = sender + "'s game " + std::to_string(n);
    g.digest = sha256Hex(g.bytes);
    g.id = g.digest.substr(0, 16);
    g.sender = sender;
    g.name = "ABC";
    g.sentAt = 1797519845;
    return g;
  }

  fs::path dir_;
};

TEST_F(StoreTest, EachSenderIsTakenInTurnAndHasItsShare) {
  std::string told;
  Store store(dir_ / "hall.sqlite", told);
  EXPECT_EQ(told, "");
  for (int n = 0; n < 20; ++n) EXPECT_FALSE(store.take(sent("flood", n), 20).full);
  const Taking over = store.take(sent("flood", 20), 20);
  EXPECT_TRUE(over.full);
  EXPECT_EQ(over.waiting, 20);
  EXPECT_TRUE(store.take(sent("flood", 3), 20).known);

  // A first game from another sender goes before the flood's next.
  EXPECT_EQ(store.claim()->sender, "flood");
  EXPECT_FALSE(store.take(sent("other", 0), 20).full);
  EXPECT_FALSE(store.take(sent("third", 0), 20).full);
  std::vector<std::string> next;
  for (int i = 0; i < 4; ++i) next.push_back(store.claim()->sender);
  EXPECT_EQ(next, (std::vector<std::string>{"other", "third", "flood", "flood"}));
}

TEST_F(StoreTest, AGameCutShortIsVerifiedAgainOnceThenRefused) {
  std::string told;
  const SentGame game = sent("someone", 1);
  {
    Store store(dir_ / "hall.sqlite", told);
    store.take(game, 5);
    ASSERT_TRUE(store.claim());  // and the server stops
  }
  {
    Store store(dir_ / "hall.sqlite", told);
    EXPECT_EQ(store.game(game.id)->state, GameState::queued);
    ASSERT_TRUE(store.claim());  // and stops again
  }
  Store store(dir_ / "hall.sqlite", told);
  const auto g = store.game(game.id);
  EXPECT_EQ(g->state, GameState::refused);
  EXPECT_EQ(g->reason,
            "its verification was cut short twice (the hall stopped while verifying it)");
  EXPECT_FALSE(store.claim());
}

TEST_F(StoreTest, TheBoardRanksScoreThenLevelThenWhoCameFirst) {
  std::string told;
  Store store(dir_ / "hall.sqlite", told);
  const struct {
    long long score;
    int level;
    const char* initials;
  } games[] = {{500, 2, "B"}, {900, 3, ""}, {500, 3, "C"}, {500, 2, "D"}};
  std::vector<std::string> ids;
  for (int n = 0; n < 4; ++n) {
    const SentGame g = sent("p", n);
    store.take(g, 10);
    ids.push_back(store.claim()->id);
    Judgement j;
    j.taken = true;
    j.score = games[n].score;
    j.level = games[n].level;
    j.initials = games[n].initials;
    j.game = "game" + std::to_string(n);
    EXPECT_EQ(store.judge(ids.back(), j, 1797519845), "");
  }
  const BoardPage page = store.board(Period::all, 1797519845, 0, 10);
  ASSERT_EQ(page.entries.size(), 4u);
  EXPECT_EQ(page.entries[0].name, "ABC");  // the name sent: the game asked for none
  EXPECT_EQ(page.entries[1].name, "C");
  EXPECT_EQ(page.entries[2].name, "B");
  EXPECT_EQ(page.entries[3].name, "D");
  EXPECT_EQ(store.game(ids[3])->rank, 4);
  EXPECT_EQ(store.board(Period::all, 1797519845, 2, 10).entries.front().rank, 3);
  // Sent long before this week: on the board of all time only.
  EXPECT_EQ(store.board(Period::week, 1797519845 + 8 * 86400, 0, 10).total, 0);

  // The same game in another form is no second entry.
  const SentGame again = sent("p", 9);
  store.take(again, 10);
  store.claim();
  Judgement j;
  j.taken = true;
  j.score = 900;
  j.game = "game1";
  EXPECT_EQ(store.judge(again.id, j, 1797519845), "it is the same game as " + ids[1]);
  EXPECT_EQ(store.board(Period::all, 1797519845, 0, 10).total, 4);
}

TEST_F(StoreTest, AStoreOfANewerHallIsLeftAsItIs) {
  const fs::path file = dir_ / "hall.sqlite";
  std::string told;
  { Store store(file, told); }
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "PRAGMA user_version = 99", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  try {
    Store store(file, told);
    ADD_FAILURE() << "a newer store was opened";
  } catch (const StoreError& error) {
    EXPECT_NE(
        std::string(error.what()).find("was made by a newer hall (its layout 99, this hall's 1)"),
        std::string::npos)
        << error.what();
  }
  // Opened twice, a store keeps its layout and its games.
  {
    Store first(dir_ / "again.sqlite", told);
    first.take(sent("p", 1), 5);
  }
  Store again(dir_ / "again.sqlite", told);
  EXPECT_TRUE(again.take(sent("p", 1), 5).known);
}

TEST_F(StoreTest, AFileThatIsNoStoreIsSetAsideAndTold) {
  const fs::path file = dir_ / "hall.sqlite";
  std::ofstream(file) << "not a database, just some text that is long enough to be a header..."
                      << std::string(200, 'x');
  std::string told;
  {
    Store store(file, told);
    EXPECT_TRUE(store.healthy());
  }
  EXPECT_NE(told.find("is no hall's store: it is set aside as "), std::string::npos) << told;
  int aside = 0;
  for (const auto& e : fs::directory_iterator(dir_)) {
    if (e.path().filename().string().starts_with("hall.sqlite.bad-")) ++aside;
  }
  EXPECT_EQ(aside, 1);
}

}  // namespace
}  // namespace hall
