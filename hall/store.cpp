#include "hall/store.hpp"

#include "hall/board.hpp"

#include <sqlite3.h>

#include <chrono>
#include <iterator>
#include <system_error>
#include <utility>

namespace hall {
namespace {

// One statement, stepped and finished with its scope.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) fail();
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& bind(int i, const std::string& text) {
    sqlite3_bind_text(stmt_, i, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Statement& bindBlob(int i, const std::string& bytes) {
    sqlite3_bind_blob(stmt_, i, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Statement& bind(int i, long long value) {
    sqlite3_bind_int64(stmt_, i, value);
    return *this;
  }
  // True while it yields a row.
  bool step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) fail();
    return false;
  }
  long long integer(int i) const { return sqlite3_column_int64(stmt_, i); }
  std::string text(int i) const {
    const auto* p = static_cast<const char*>(sqlite3_column_blob(stmt_, i));
    return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, i)))
             : std::string();
  }

 private:
  [[noreturn]] void fail() const { throw StoreError(sqlite3_errmsg(db_)); }
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

void exec(sqlite3* db, const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    const std::string why = error ? error : sqlite3_errmsg(db);
    sqlite3_free(error);
    throw StoreError(why);
  }
}

// A transaction, rolled back unless committed.
class Transaction {
 public:
  explicit Transaction(sqlite3* db) : db_(db) { exec(db, "BEGIN IMMEDIATE"); }
  ~Transaction() {
    if (!done_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  void commit() {
    exec(db_, "COMMIT");
    done_ = true;
  }

 private:
  sqlite3* db_;
  bool done_ = false;
};

// The store's layouts, each from the one before: a store is brought to the
// last at its opening, in one transaction, and says which it has in its
// user_version.
constexpr const char* kLayouts[] = {R"(
CREATE TABLE IF NOT EXISTS games(
  seq INTEGER PRIMARY KEY,
  id TEXT NOT NULL UNIQUE,
  digest TEXT NOT NULL UNIQUE,
  bytes BLOB NOT NULL,
  sender TEXT NOT NULL,
  name TEXT NOT NULL,
  sent_at INTEGER NOT NULL,
  turn INTEGER NOT NULL,
  state INTEGER NOT NULL,
  attempts INTEGER NOT NULL DEFAULT 0,
  reason TEXT NOT NULL DEFAULT '',
  score INTEGER NOT NULL DEFAULT 0,
  level INTEGER NOT NULL DEFAULT 0,
  shown_name TEXT NOT NULL DEFAULT '',
  game TEXT NOT NULL DEFAULT '',
  same_as TEXT NOT NULL DEFAULT '',
  verified_at INTEGER NOT NULL DEFAULT 0);
CREATE INDEX IF NOT EXISTS queue ON games(turn, seq) WHERE state = 0;
CREATE INDEX IF NOT EXISTS waiting ON games(sender, turn) WHERE state < 2;
CREATE INDEX IF NOT EXISTS same_game ON games(game) WHERE state = 2;
)"};
constexpr long long kLayout = std::size(kLayouts);

std::string nowStamp() {
  return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count());
}

}  // namespace

const char* stateName(GameState state) {
  switch (state) {
    case GameState::queued:
      return "queued";
    case GameState::verifying:
      return "verifying";
    case GameState::board:
      return "board";
    case GameState::refused:
      return "refused";
  }
  return "queued";
}

const char* periodName(Period period) {
  switch (period) {
    case Period::all:
      return "all";
    case Period::month:
      return "month";
    case Period::week:
      return "week";
  }
  return "all";
}

std::optional<Period> periodNamed(const std::string& name) {
  for (Period p : {Period::all, Period::month, Period::week}) {
    if (name == periodName(p)) return p;
  }
  return std::nullopt;
}

std::int64_t periodStart(Period period, std::int64_t now) {
  using namespace std::chrono;
  const sys_days day = floor<days>(sys_seconds(seconds(now)));
  switch (period) {
    case Period::all:
      return 0;
    case Period::month: {
      const year_month_day ymd(day);
      return sys_seconds(sys_days(ymd.year() / ymd.month() / 1)).time_since_epoch().count();
    }
    case Period::week: {
      const weekday wd(day);
      const sys_days monday = day - (wd - Monday);
      return sys_seconds(monday).time_since_epoch().count();
    }
  }
  return 0;
}

Store::Store(const std::filesystem::path& file, std::string& told)
    : board_(std::make_unique<Board>()) {
  try {
    open(file, told);
  } catch (...) {
    sqlite3_close(db_);
    throw;
  }
}

void Store::open(const std::filesystem::path& file, std::string& told) {
  std::error_code ec;
  if (std::filesystem::exists(file, ec) && !std::filesystem::is_regular_file(file, ec)) {
    throw StoreError(file.string() + " is not a file");
  }
  auto openFile = [this, &file] {
    if (sqlite3_open_v2(file.c_str(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW,
                        nullptr) != SQLITE_OK) {
      const std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
      sqlite3_close(db_);
      db_ = nullptr;
      throw StoreError(file.string() + ": " + why);
    }
    sqlite3_busy_timeout(db_, 2000);
    sqlite3_extended_result_codes(db_, 0);
  };
  openFile();
  try {
    exec(db_, "PRAGMA journal_mode=WAL");
  } catch (const StoreError&) {
    if (sqlite3_errcode(db_) != SQLITE_NOTADB && sqlite3_errcode(db_) != SQLITE_CORRUPT) throw;
    // Not a database of ours: set it aside, never over another file, and
    // begin anew.
    sqlite3_close(db_);
    db_ = nullptr;
    std::filesystem::path aside = file;
    aside += ".bad-" + nowStamp();
    for (int n = 2; std::filesystem::exists(aside, ec); ++n) {
      aside = file;
      aside += ".bad-" + nowStamp() + "-" + std::to_string(n);
    }
    std::filesystem::rename(file, aside, ec);
    if (ec) throw StoreError(file.string() + " is no hall's store and cannot be set aside");
    told = file.string() + " is no hall's store: it is set aside as " + aside.string();
    openFile();
    exec(db_, "PRAGMA journal_mode=WAL");
  }
  exec(db_, "PRAGMA synchronous=FULL");
  {
    Transaction t(db_);
    Statement version(db_, "PRAGMA user_version");
    version.step();
    const long long layout = version.integer(0);
    if (layout > kLayout) {
      throw StoreError(file.string() + " was made by a newer hall (its layout " +
                       std::to_string(layout) + ", this hall's " + std::to_string(kLayout) + ")");
    }
    for (long long next = layout; next < kLayout; ++next) exec(db_, kLayouts[next]);
    exec(db_, ("PRAGMA user_version = " + std::to_string(kLayout)).c_str());
    t.commit();
  }
  // Verifying when the server stopped: once more, or refused if it was
  // already its second time.
  Transaction t(db_);
  Statement(db_,
            "UPDATE games SET state = 3, reason = 'its verification was cut short twice "
            "(the hall stopped while verifying it)' WHERE state = 1 AND attempts >= 2")
      .step();
  Statement(db_, "UPDATE games SET state = 0 WHERE state = 1").step();
  t.commit();
  Statement first(db_, "SELECT coalesce(min(turn), 0) FROM games WHERE state = 0");
  if (first.step()) turn_ = first.integer(0);
  Statement onBoard(db_,
                    "SELECT id, shown_name, score, level, sent_at, seq FROM games WHERE state = 2 "
                    "ORDER BY score DESC, level DESC, seq");
  while (onBoard.step()) {
    board_->add(BoardEntry{0, onBoard.text(0), onBoard.text(1), onBoard.integer(2),
                           static_cast<int>(onBoard.integer(3)), onBoard.integer(4)},
                onBoard.integer(5));
  }
}

Store::~Store() {
  sqlite3_close(db_);
}

Taking Store::take(const SentGame& game, int share) {
  std::lock_guard lock(mutex_);
  Taking taking;
  Transaction t(db_);
  Statement known(db_, "SELECT id FROM games WHERE digest = ?");
  known.bind(1, game.digest);
  if (known.step()) {
    taking.id = known.text(0);
    taking.known = true;
    return taking;
  }
  Statement mine(db_,
                 "SELECT count(*), coalesce(max(turn), -1) FROM games "
                 "WHERE sender = ? AND state < 2");
  mine.bind(1, game.sender);
  mine.step();
  taking.waiting = static_cast<int>(mine.integer(0));
  if (taking.waiting >= share) {
    taking.full = true;
    return taking;
  }
  const long long turn = std::max(turn_, mine.integer(1) + 1);
  Statement insert(db_,
                   "INSERT INTO games(id, digest, bytes, sender, name, sent_at, turn, state) "
                   "VALUES(?, ?, ?, ?, ?, ?, ?, 0)");
  insert.bind(1, game.id)
      .bind(2, game.digest)
      .bindBlob(3, game.bytes)
      .bind(4, game.sender)
      .bind(5, game.name)
      .bind(6, static_cast<long long>(game.sentAt))
      .bind(7, turn);
  insert.step();
  t.commit();
  taking.id = game.id;
  ++taking.waiting;
  return taking;
}

std::optional<Claim> Store::claim() {
  std::lock_guard lock(mutex_);
  try {
    Transaction t(db_);
    Statement next(db_,
                   "SELECT seq, id, bytes, name, sender, turn FROM games WHERE state = 0 "
                   "ORDER BY turn, seq LIMIT 1");
    if (!next.step()) return std::nullopt;
    Claim claim{next.text(1), next.text(2), next.text(3), next.text(4)};
    const long long seq = next.integer(0);
    turn_ = next.integer(5);
    Statement(db_, "UPDATE games SET state = 1, attempts = attempts + 1 WHERE seq = ?")
        .bind(1, seq)
        .step();
    t.commit();
    return claim;
  } catch (const StoreError&) {
    return std::nullopt;  // the store is busy: the verifier asks again
  }
}

std::string Store::judge(const std::string& id, const Judgement& j, std::int64_t now) {
  std::lock_guard lock(mutex_);
  Transaction t(db_);
  std::string sameAs;
  if (j.taken && !j.game.empty()) {
    Statement same(db_, "SELECT id FROM games WHERE state = 2 AND game = ? AND id <> ?");
    same.bind(1, j.game).bind(2, id);
    if (same.step()) sameAs = same.text(0);
  }
  Statement update(db_,
                   "UPDATE games SET state = ?, reason = ?, score = ?, level = ?, "
                   "shown_name = CASE WHEN ? = '' THEN name ELSE ? END, game = ?, same_as = ?, "
                   "verified_at = ? WHERE id = ? AND state = 1");
  const bool onBoard = j.taken && sameAs.empty();
  const std::string reason =
      j.taken ? (sameAs.empty() ? std::string() : "it is the same game as " + sameAs) : j.refusal;
  update
      .bind(1, static_cast<long long>(
                   static_cast<int>(onBoard ? GameState::board : GameState::refused)))
      .bind(2, reason)
      .bind(3, j.score)
      .bind(4, static_cast<long long>(j.level))
      .bind(5, j.initials)
      .bind(6, j.initials)
      .bind(7, j.game)
      .bind(8, sameAs)
      .bind(9, static_cast<long long>(now))
      .bind(10, id);
  update.step();
  if (onBoard) {
    Statement row(db_, "SELECT shown_name, sent_at, seq FROM games WHERE id = ? AND state = 2");
    row.bind(1, id);
    if (row.step()) {
      t.commit();
      board_->add(BoardEntry{0, id, row.text(0), j.score, j.level, row.integer(1)}, row.integer(2));
      return reason;
    }
  }
  t.commit();
  return reason;
}

void Store::release(const std::string& id) {
  std::lock_guard lock(mutex_);
  Statement(db_, "UPDATE games SET state = 0, attempts = attempts - 1 WHERE id = ? AND state = 1")
      .bind(1, id)
      .step();
}

std::optional<GameRecord> Store::game(const std::string& id) {
  std::lock_guard lock(mutex_);
  Statement row(db_,
                "SELECT id, state, reason, score, level, shown_name, name, sent_at, same_as, seq "
                "FROM games WHERE id = ?");
  row.bind(1, id);
  if (!row.step()) return std::nullopt;
  GameRecord g;
  g.id = row.text(0);
  g.state = static_cast<GameState>(row.integer(1));
  g.reason = row.text(2);
  g.score = row.integer(3);
  g.level = static_cast<int>(row.integer(4));
  g.name = g.state == GameState::board ? row.text(5) : row.text(6);
  g.sentAt = row.integer(7);
  g.sameAs = row.text(8);
  if (g.state == GameState::board) g.rank = board_->rankOf(g.score, g.level, row.integer(9));
  return g;
}

std::optional<std::string> Store::bytes(const std::string& id) {
  std::lock_guard lock(mutex_);
  Statement row(db_, "SELECT bytes FROM games WHERE id = ?");
  row.bind(1, id);
  if (!row.step()) return std::nullopt;
  return row.text(0);
}

BoardPage Store::board(Period period, std::int64_t now, long long first, int count) {
  return board_->page(period, now, first, count);
}

long long Store::waiting() {
  std::lock_guard lock(mutex_);
  Statement n(db_, "SELECT count(*) FROM games WHERE state < 2");
  n.step();
  return n.integer(0);
}

bool Store::healthy() {
  try {
    std::lock_guard lock(mutex_);
    Statement one(db_, "SELECT 1");
    return one.step();
  } catch (const StoreError&) {
    return false;
  }
}

}  // namespace hall
