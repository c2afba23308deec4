// The database under the hall's store: SQLite in one file, or PostgreSQL
// shared by any number of servers and verifiers. The store speaks to either
// through this, in SQL both understand: parameters are written ?1, ?2...,
// and what differs (a claimed row's lock, a lock on a key, where the layout
// number is kept) is asked of the database.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace hall {

// The store could not be read or written (a locked or full file, a
// database away): the request is answered as not taken, to be sent again.
class StoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Bytes kept as they are (a recording), not as text.
struct Blob {
  std::string bytes;
};
using Param = std::variant<long long, std::string, Blob>;

// The rows a query yields, each column as text (a blob as its bytes).
struct Rows {
  std::vector<std::vector<std::string>> rows;
  bool empty() const { return rows.empty(); }
  const std::string& text(std::size_t row, std::size_t column) const {
    return rows.at(row).at(column);
  }
  long long integer(std::size_t row, std::size_t column) const;
};

class Database {
 public:
  virtual ~Database() = default;
  // Runs one statement. Throws StoreError.
  virtual Rows query(std::string_view sql, const std::vector<Param>& params = {}) = 0;
  // Runs statements without parameters, one after the other.
  virtual void script(const char* sql) = 0;
  // A transaction that writes: SQLite takes its file's write lock at once.
  virtual void begin() = 0;
  virtual void commit() = 0;
  virtual void rollback() noexcept = 0;
  // Within a transaction: waits until no other holds `key` (PostgreSQL);
  // SQLite's transactions already hold the whole file.
  virtual void hold(std::string_view key) = 0;
  // Appended to a query that claims its row: other claimers pass it by.
  virtual const char* claimLock() const = 0;
  virtual bool postgres() const = 0;
  // The layout number the database says it has (0 for a new one), and
  // setting it, within the layouts' transaction.
  virtual long long layout() = 0;
  virtual void setLayout(long long layout) = 0;
  // Within a transaction: where the layouts are set, one store at a time.
  virtual void holdLayouts() = 0;
};

// A database named by a URL (postgresql:// or postgres://), else a file.
bool isDatabaseUrl(std::string_view where);
// `where` as it may be shown: a URL's password is left out.
std::string shownWhere(std::string_view where);
// Opens either. A file that is no SQLite database is set aside, `told` says
// so. Throws StoreError.
std::unique_ptr<Database> openDatabase(const std::string& where, std::string& told);

// A transaction, rolled back unless committed.
class Transaction {
 public:
  explicit Transaction(Database& db) : db_(db) { db_.begin(); }
  ~Transaction() {
    if (!done_) db_.rollback();
  }
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void commit() {
    db_.commit();
    done_ = true;
  }

 private:
  Database& db_;
  bool done_ = false;
};

}  // namespace hall
