/*
 * Implements the hall's Database interface on one SQLite file. `openSqlite` makes a SqliteDatabase
 * and opens it. `open` resolves the file's folder, refuses a link or folder in the file's place,
 * puts the file in WAL mode and turns full syncing on. A file SQLite cannot read as a database is
 * renamed aside and a new one begun. `query` binds the parameters, steps the statement and returns
 * every column as a byte string. Transactions take the write lock at their start, so the
 * per-sender hold, the claim's lock suffix and the layout hold are left empty here.
 */
#include "hall/sqlite_database.hpp"

#include <sqlite3.h>

#include <chrono>
#include <system_error>
#include <thread>

namespace hall {
namespace {

// Whole seconds since the epoch, as decimal text, used only to name a file that is set aside.
std::string nowStamp() {
  return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count());
}

class SqliteDatabase : public Database {
 public:
  ~SqliteDatabase() override { sqlite3_close(db_); }

  void open(const std::filesystem::path& given, std::string& told) {
    // The store's folder may be reached through links (a service's state
    // folder is one), which SQLite refuses with the store itself: it is
    // opened by its folder's real path, and is a regular file, not a link.
    std::error_code ec;
    // A bare file name has no parent path, so "." stands in for it and resolves to the working
    // folder. A folder that cannot be resolved stops the opening before SQLite sees the path.
    const std::filesystem::path folder =
        std::filesystem::canonical(given.has_parent_path() ? given.parent_path() : ".", ec);
    if (ec) throw StoreError(given.string() + ": no folder for it (" + ec.message() + ")");
    const std::filesystem::path file = folder / given.filename();
    // `symlink_status` does not follow a link, so a link or a folder at the store's name is
    // refused here. A name where nothing exists yet passes, and the file is then created.
    const auto status = std::filesystem::symlink_status(file, ec);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
      throw StoreError(given.string() + " is not a file");
    }
    openFile(file);
    try {
      enterWal();
    } catch (const StoreError&) {
      // Only "not a database" and "corrupt" lead to setting the file aside. Any other failure,
      // such as a lock held beyond the retries or missing permission, is rethrown with the file
      // left as it was. Extended result codes are off, so these primary codes compare directly.
      if (sqlite3_errcode(db_) != SQLITE_NOTADB && sqlite3_errcode(db_) != SQLITE_CORRUPT) throw;
      // Not a database of ours: set it aside, never over another file, and
      // begin anew.
      sqlite3_close(db_);
      db_ = nullptr;
      std::filesystem::path aside = file;
      aside += ".bad-" + nowStamp();
      // A set-aside name that is already taken gets a count from 2 added to it. For example, if
      // `hall.sqlite.bad-<seconds>` exists, the next name tried is `hall.sqlite.bad-<seconds>-2`,
      // then `-3`, so no earlier file is overwritten.
      for (int n = 2; std::filesystem::exists(aside, ec); ++n) {
        aside = file;
        aside += ".bad-" + nowStamp() + "-" + std::to_string(n);
      }
      std::filesystem::rename(file, aside, ec);
      if (ec) throw StoreError(given.string() + " is no hall's store and cannot be set aside");
      told = given.string() + " is no hall's store: it is set aside as " + aside.string();
      openFile(file);
      enterWal();
    }
    // With FULL, each commit is synced to the disk before it returns, as the header promises.
    script("PRAGMA synchronous=FULL");
  }

  Rows query(std::string_view sql, const std::vector<Param>& params) override {
    sqlite3_stmt* stmt = nullptr;
    // The explicit length lets a string_view that is not NUL-terminated be prepared. Only the
    // first statement in `sql` is prepared, since the tail pointer is ignored.
    if (sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr) !=
        SQLITE_OK) {
      fail();
    }
    // Finalizes the statement on every way out, including the StoreError thrown by `fail()` while
    // stepping.
    struct Finish {
      sqlite3_stmt* s;
      ~Finish() { sqlite3_finalize(s); }
    } finish{stmt};
    // Parameters are bound in order to ?1..?n. SQLITE_TRANSIENT makes SQLite copy the text and
    // blob bytes, so `params` need not outlive the call.
    for (std::size_t i = 0; i < params.size(); ++i) {
      const int at = static_cast<int>(i + 1);
      if (const auto* n = std::get_if<long long>(&params[i])) {
        sqlite3_bind_int64(stmt, at, *n);
      } else if (const auto* t = std::get_if<std::string>(&params[i])) {
        sqlite3_bind_text(stmt, at, t->data(), static_cast<int>(t->size()), SQLITE_TRANSIENT);
      } else {
        const std::string& b = std::get<Blob>(params[i]).bytes;
        sqlite3_bind_blob(stmt, at, b.data(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
      }
    }
    Rows rows;
    for (;;) {
      const int rc = sqlite3_step(stmt);
      if (rc == SQLITE_DONE) break;
      if (rc != SQLITE_ROW) fail();
      auto& row = rows.rows.emplace_back();
      for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
        // `column_blob` gives the raw bytes of text and blobs, and the text form of numbers. A
        // NULL column yields a null pointer and becomes an empty string. The byte count is read
        // after the blob call, as SQLite requires.
        const auto* p = static_cast<const char*>(sqlite3_column_blob(stmt, c));
        row.emplace_back(p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt, c)))
                           : std::string());
      }
    }
    return rows;
  }

  void script(const char* sql) override {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
      // The message from `sqlite3_exec` is preferred. The connection's last message is the
      // fallback when exec gave none.
      const std::string why = error ? error : sqlite3_errmsg(db_);
      sqlite3_free(error);
      throw StoreError(why);
    }
  }

  // IMMEDIATE takes the file's write lock when the transaction begins, so a writer waits its turn
  // up to the busy timeout and does not fail partway through.
  void begin() override { script("BEGIN IMMEDIATE"); }
  void commit() override { script("COMMIT"); }
  void rollback() noexcept override { sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr); }
  // No per-sender hold or row-lock suffix is needed here: the write lock taken by `begin()`
  // already puts every writer of the file in a line.
  void hold(std::string_view) override {}
  const char* claimLock() const override { return ""; }
  bool postgres() const override { return false; }
  // The schema's layout number is kept in SQLite's user_version header field.
  long long layout() override { return query("PRAGMA user_version", {}).integer(0, 0); }
  void setLayout(long long layout) override {
    script(("PRAGMA user_version = " + std::to_string(layout)).c_str());
  }
  void holdLayouts() override {}

 private:
  // Into WAL mode. A new file's first opener takes it there under a lock
  // that SQLite does not wait for: others opening it at the same moment
  // (a server and its verifiers started together) try again for a while.
  void enterWal() {
    // Only SQLITE_BUSY is retried, every 10 ms for at most 10 seconds. Any other error, or a lock
    // still held after that, is thrown.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
      try {
        script("PRAGMA journal_mode=WAL");
        return;
      } catch (const StoreError&) {
        if (sqlite3_errcode(db_) != SQLITE_BUSY || std::chrono::steady_clock::now() > until) throw;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  void openFile(const std::filesystem::path& file) {
    // NOFOLLOW makes SQLite itself refuse a link as the file, and FULLMUTEX serializes use of the
    // handle across threads.
    if (sqlite3_open_v2(file.c_str(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW |
                            SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
      // A null handle after a failed open is taken to mean there was no memory even for an error
      // handle.
      const std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
      sqlite3_close(db_);
      db_ = nullptr;
      throw StoreError(file.string() + ": " + why);
    }
    // Waits up to 2 s for another process's lock before a statement reports SQLITE_BUSY.
    sqlite3_busy_timeout(db_, 2000);
    sqlite3_extended_result_codes(db_, 0);
  }
  [[noreturn]] void fail() const { throw StoreError(sqlite3_errmsg(db_)); }

  sqlite3* db_ = nullptr;
};

}  // namespace

// The only way in. A StoreError thrown by `open` propagates, and the half-built object is freed
// with it.
std::unique_ptr<Database> openSqlite(const std::filesystem::path& file, std::string& told) {
  auto db = std::make_unique<SqliteDatabase>();
  db->open(file, told);
  return db;
}

}  // namespace hall
