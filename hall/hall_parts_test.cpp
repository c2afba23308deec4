// The hall's parts on their own: names as the game takes them, escaping,
// the board's periods, and the store's queue, on each back end, which takes
// each sender's games in turn and lends each game to one verifier at a time.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <tuple>

#include "hall/board.hpp"
#include "hall/board_page.hpp"
#include "hall/digest.hpp"
#include "hall/layouts.hpp"
#include "hall/local_postgres.hpp"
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

// The board against the plainest board there is: every game sorted anew.
// Games come in any order, many tie on score and level, and the periods'
// pages are read before, while and after games come and after a week turns.
TEST(HallBoard, PagesAndRanksAreThoseOfTheWholeBoardSorted) {
  const std::int64_t now = 1797519845;  // Thursday 2026-12-17
  std::mt19937 random(7);
  struct Game {
    BoardEntry entry;
    long long seq;
  };
  std::vector<Game> games;
  Board board;
  const auto expected = [&](Period period, std::int64_t at) {
    std::vector<Game> sorted;
    for (const Game& g : games) {
      if (g.entry.sentAt >= periodStart(period, at)) sorted.push_back(g);
    }
    std::sort(sorted.begin(), sorted.end(), [](const Game& a, const Game& b) {
      return std::tuple(-a.entry.score, -a.entry.level, a.seq) <
             std::tuple(-b.entry.score, -b.entry.level, b.seq);
    });
    return sorted;
  };
  const auto check = [&](std::int64_t at) {
    for (Period period : {Period::all, Period::month, Period::week}) {
      const std::vector<Game> sorted = expected(period, at);
      const long long size = static_cast<long long>(sorted.size());
      for (long long first : {0LL, 7LL, std::max(0LL, size - 3), size + 5}) {
        const BoardPage page = board.page(period, at, first, 10);
        ASSERT_EQ(page.total, static_cast<long long>(sorted.size())) << periodName(period);
        std::size_t n = 0;
        for (long long i = first; i < first + 10 && i < page.total; ++i, ++n) {
          ASSERT_LT(n, page.entries.size());
          EXPECT_EQ(page.entries[n].id, sorted[static_cast<std::size_t>(i)].entry.id);
          EXPECT_EQ(page.entries[n].rank, i + 1);
        }
        EXPECT_EQ(page.entries.size(), n) << periodName(period) << " from " << first;
      }
    }
    const std::vector<Game> all = expected(Period::all, at);
    for (std::size_t i = 0; i < all.size(); i += 13) {
      const Game& g = all[i];
      EXPECT_EQ(board.rankOf(g.entry.score, g.entry.level, g.seq), static_cast<long long>(i) + 1);
    }
  };
  for (int n = 0; n < 600; ++n) {
    Game g;
    g.seq = (n * 7919) % 600 + 1;  // each once, not in the order they come
    g.entry = BoardEntry{0,
                         "g" + std::to_string(g.seq),
                         "ABC",
                         static_cast<long long>(random() % 40) * 10,
                         static_cast<int>(random() % 4) + 1,
                         now - static_cast<std::int64_t>(random() % (40 * 86400))};
    games.push_back(g);
    board.add(g.entry, g.seq);
    if (n % 150 == 0) check(now);
  }
  check(now);
  check(now + 7 * 86400);   // the next week, and still this month
  check(now + 20 * 86400);  // the next month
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

// A store's folder of the test's own; StoreTest runs on each back end.
TEST(HallStoreNames, ADatabasePasswordIsNeverShown) {
  const struct {
    const char* where;
    const char* shown;
  } names[] = {
      {"hall.sqlite", "hall.sqlite"},
      {"postgresql://hall@db.example/hall", "postgresql://hall@db.example/hall"},
      {"postgresql://hall:s3cret@db.example:5432/hall",
       "postgresql://hall:***@db.example:5432/hall"},
      {"postgres://h:p@ss:w@x/y?sslmode=require", "postgres://h:***@x/y?sslmode=require"},
      {"postgresql:///hall?host=/run/pg&password=s3cret&user=h",
       "postgresql:///hall?host=/run/pg&password=***&user=h"},
  };
  for (const auto& n : names) {
    EXPECT_EQ(shownWhere(n.where), n.shown) << n.where;
    EXPECT_EQ(isDatabaseUrl(n.where), std::string(n.where) != "hall.sqlite");
  }
}

std::int64_t secondsNow() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

class StoreFileTest : public testing::Test {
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

enum class Backend { sqlite, postgres };

class StoreTest : public StoreFileTest, public testing::WithParamInterface<Backend> {
 protected:
  void SetUp() override {
    StoreFileTest::SetUp();
    if (GetParam() == Backend::postgres) {
      postgres_ = std::make_unique<LocalPostgres>();
      if (!postgres_->missing().empty()) GTEST_SKIP() << postgres_->missing();
    }
  }
  // The store: a file, or a database of the test's server.
  std::string where() {
    return postgres_ ? postgres_->database("hall") : (dir_ / "hall.sqlite").string();
  }
  std::unique_ptr<LocalPostgres> postgres_;
};

INSTANTIATE_TEST_SUITE_P(Backends, StoreTest, testing::Values(Backend::sqlite, Backend::postgres),
                         [](const testing::TestParamInfo<Backend>& backend) {
                           return backend.param == Backend::sqlite ? "sqlite" : "postgres";
                         });

TEST_P(StoreTest, EachSenderIsTakenInTurnAndHasItsShare) {
  std::string told;
  Store store(where(), told);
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

TEST_P(StoreTest, AGameCutShortIsVerifiedAgainOnceThenRefused) {
  std::string told;
  const SentGame game = sent("someone", 1);
  const std::int64_t t = 1797519845;
  Store store(where(), told);
  store.take(game, 5);
  ASSERT_TRUE(store.claim(t, 10));  // and its verifier dies
  EXPECT_FALSE(store.claim(t + 9, 10));
  EXPECT_EQ(store.game(game.id)->state, GameState::verifying);
  // Its lease over, it is claimed once more; renewed, it is held on.
  ASSERT_EQ(store.claim(t + 11, 10)->id, game.id);
  EXPECT_TRUE(store.renew(game.id, t + 18, 10));
  EXPECT_FALSE(store.claim(t + 25, 10));
  // Cut short again: refused rather than claimed a third time.
  EXPECT_FALSE(store.claim(t + 29, 10));
  const auto g = store.game(game.id);
  EXPECT_EQ(g->state, GameState::refused);
  EXPECT_EQ(g->reason,
            "its verification was cut short twice (the hall stopped while verifying it)");
  // A verifier that comes back late finds its verdict written.
  Judgement j;
  j.taken = true;
  EXPECT_EQ(store.judge(game.id, j, t + 30), std::nullopt);
  EXPECT_FALSE(store.renew(game.id, t + 30, 10));
}

TEST_P(StoreTest, EachVerdictIsWrittenOnceWhoeverWritesIt) {
  std::string told;
  const SentGame game = sent("someone", 1);
  const std::int64_t t = 1797519845;
  Store first(where(), told);
  Store second(where(), told);
  first.take(game, 5);
  ASSERT_TRUE(first.claim(t, 10));
  ASSERT_TRUE(second.claim(t + 11, 10));  // the first seemed dead
  Judgement j;
  j.taken = true;
  j.score = 700;
  j.game = "game";
  EXPECT_EQ(second.judge(game.id, j, t + 12), "");
  j.score = 1;
  EXPECT_EQ(first.judge(game.id, j, t + 13), std::nullopt);
  // Put on the board by one store, ranked by the other.
  EXPECT_EQ(first.game(game.id)->score, 700);
  EXPECT_EQ(first.game(game.id)->rank, 1);
  EXPECT_EQ(first.board(Period::all, t, 0, 10).total, 1);
}

TEST_P(StoreTest, TheBoardRanksScoreThenLevelThenWhoCameFirst) {
  std::string told;
  Store store(where(), told);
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

TEST_P(StoreTest, TheLayoutsAreSetOnceByStoresOpenedTogether) {
  std::vector<std::thread> opening;
  std::mutex mutex;
  std::vector<std::string> errors;
  for (int n = 0; n < 4; ++n) {
    opening.emplace_back([&, n] {
      try {
        std::string told;
        Store store(where(), told);
        store.take(sent("p", n), 5);
      } catch (const StoreError& error) {
        std::lock_guard lock(mutex);
        errors.push_back(error.what());
      }
    });
  }
  for (auto& t : opening) t.join();
  EXPECT_EQ(errors, std::vector<std::string>());
  std::string told;
  const auto db = openDatabase(where(), told);
  EXPECT_EQ(db->layout(), currentLayout());
  {
    // Opened again, the store keeps its layout and its games.
    Store again(where(), told);
    EXPECT_EQ(again.waiting(), 4);
  }
  // A store of a newer hall is left as it is.
  db->begin();
  db->setLayout(99);
  db->commit();
  try {
    Store store(where(), told);
    ADD_FAILURE() << "a newer store was opened";
  } catch (const StoreError& error) {
    EXPECT_NE(std::string(error.what())
                  .find("was made by a newer hall (its layout 99, this hall's " +
                        std::to_string(currentLayout()) + ")"),
              std::string::npos)
        << error.what();
  }
  EXPECT_EQ(db->layout(), 99);
}

// A server and its verifiers started together on a file not yet made: each
// process opens it (the first to take it into WAL mode holds a lock SQLite
// does not wait for). Children forked, let go together by a pipe's close.
TEST_F(StoreFileTest, ANewFileOpenedByManyProcessesAtOnceIsOpenedByEach) {
  int failed = 0;
  for (int round = 0; round < 20; ++round) {
    const fs::path file = dir_ / ("hall-" + std::to_string(round) + ".sqlite");
    int gate[2];
    ASSERT_EQ(::pipe(gate), 0);
    std::vector<pid_t> children;
    for (int n = 0; n < 4; ++n) {
      const pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        ::close(gate[1]);
        char c;
        while (::read(gate[0], &c, 1) > 0) {
        }
        try {
          std::string told;
          Store store(file, told);
        } catch (const StoreError&) {
          ::_exit(1);
        }
        ::_exit(0);
      }
      children.push_back(child);
    }
    ::close(gate[0]);
    ::close(gate[1]);
    for (const pid_t child : children) {
      int status = 0;
      ::waitpid(child, &status, 0);
      failed += !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
  }
  EXPECT_EQ(failed, 0);
}

TEST_F(StoreFileTest, AStoreOfANewerHallIsLeftAsItIs) {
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
        std::string(error.what()).find("was made by a newer hall (its layout 99, this hall's 2)"),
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

TEST_F(StoreFileTest, AStoreOfTheLastLayoutKeepsItsGamesAndItsBoard) {
  const fs::path file = dir_ / "hall.sqlite";
  std::string told;
  const SentGame onBoard = sent("p", 1), cutShort = sent("p", 2);
  {
    Store store(file, told);
    store.take(onBoard, 5);
    store.take(cutShort, 5);
    ASSERT_EQ(store.claim()->id, onBoard.id);
    Judgement j;
    j.taken = true;
    j.score = 500;
    j.game = "game";
    ASSERT_EQ(store.judge(onBoard.id, j, 1797519845), "");
    ASSERT_EQ(store.claim()->id, cutShort.id);  // and the hall stops
  }
  // As the hall of layout 1 left it: no leases, no board order.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db,
                         "DROP INDEX claims; DROP INDEX leases; DROP INDEX board; "
                         "DROP TABLE hall_clock; ALTER TABLE games DROP COLUMN lease_until; "
                         "ALTER TABLE games DROP COLUMN board_order; "
                         "CREATE INDEX queue ON games(turn, seq) WHERE state = 0; "
                         "PRAGMA user_version = 1",
                         nullptr, nullptr, nullptr),
            SQLITE_OK)
      << sqlite3_errmsg(db);
  sqlite3_close(db);
  Store store(file, told);
  EXPECT_EQ(store.board(Period::all, 1797519845, 0, 10).total, 1);
  EXPECT_EQ(store.game(onBoard.id)->rank, 1);
  // The game it was verifying is verified again, its try counted.
  ASSERT_EQ(store.claim()->id, cutShort.id);
  EXPECT_FALSE(store.claim(secondsNow() + 3600, 10));
  EXPECT_EQ(store.game(cutShort.id)->reason,
            "its verification was cut short twice (the hall stopped while verifying it)");
}

TEST_F(StoreFileTest, AFileThatIsNoStoreIsSetAsideAndTold) {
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

// A service's state folder is a link to its real place: the store is
// opened through it. The store itself, or anything but a file, is refused.
TEST_F(StoreFileTest, AStoreIsOpenedThroughALinkedFolderButIsNoLinkItself) {
  fs::create_directories(dir_ / "private" / "hall");
  fs::create_directory_symlink(dir_ / "private" / "hall", dir_ / "hall");
  std::string told;
  {
    Store store(dir_ / "hall" / "hall.sqlite", told);
    store.take(sent("p", 1), 5);
  }
  {
    Store again(dir_ / "hall" / "hall.sqlite", told);
    EXPECT_EQ(again.waiting(), 1);
  }
  EXPECT_TRUE(fs::is_regular_file(dir_ / "private" / "hall" / "hall.sqlite"));

  fs::create_symlink(dir_ / "private" / "hall" / "hall.sqlite", dir_ / "linked.sqlite");
  for (const fs::path& wrong : {dir_ / "linked.sqlite", dir_ / "private"}) {
    try {
      Store store(wrong, told);
      ADD_FAILURE() << wrong << " was opened";
    } catch (const StoreError& error) {
      EXPECT_NE(std::string(error.what()).find(" is not a file"), std::string::npos)
          << error.what();
    }
  }
}

}  // namespace
}  // namespace hall
