#include "hall/postgres_database.hpp"

#include <libpq-fe.h>

#include <chrono>
#include <string_view>

namespace hall {
namespace {

using Clock = std::chrono::steady_clock;

// The types of PostgreSQL's catalogue that parameters are sent as.
constexpr Oid kBytea = 17;
constexpr Oid kInt8 = 20;
constexpr Oid kText = 25;
// How long to wait for a connection, and between tries while it fails.
constexpr const char* kConnectSeconds = "5";
constexpr auto kRetryAfter = std::chrono::milliseconds(500);

// ?1, ?2... as $1, $2...
std::string dollars(std::string_view sql) {
  std::string out(sql);
  for (char& c : out) {
    if (c == '?') c = '$';
  }
  return out;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

// A bytea column in PostgreSQL's text form (\x and hex digits).
std::string unhex(const char* text, int length) {
  std::string bytes;
  if (length < 2 || text[0] != '\\' || text[1] != 'x') return std::string(text, length);
  bytes.reserve(static_cast<std::size_t>(length - 2) / 2);
  for (int i = 2; i + 1 < length; i += 2) {
    bytes.push_back(static_cast<char>(hexDigit(text[i]) * 16 + hexDigit(text[i + 1])));
  }
  return bytes;
}

// libpq's message on one line: its lines, each trimmed, joined by "; ".
std::string trimmed(const char* message) {
  std::string m;
  bool lineBreak = false;
  for (const char* c = message ? message : ""; *c; ++c) {
    if (*c == '\n') {
      lineBreak = true;
    } else if (lineBreak && (*c == '\t' || *c == ' ')) {
      continue;
    } else {
      if (lineBreak && !m.empty()) m += "; ";
      lineBreak = false;
      m += *c;
    }
  }
  return m.empty() ? std::string("the database failed") : m;
}

class PostgresDatabase : public Database {
 public:
  explicit PostgresDatabase(std::string url) : url_(std::move(url)) { connect(); }
  ~PostgresDatabase() override { PQfinish(conn_); }

  Rows query(std::string_view sql, const std::vector<Param>& params) override {
    ready();
    std::vector<std::string> texts(params.size());
    std::vector<const char*> values(params.size());
    std::vector<int> lengths(params.size()), formats(params.size());
    std::vector<Oid> types(params.size());
    for (std::size_t i = 0; i < params.size(); ++i) {
      if (const auto* n = std::get_if<long long>(&params[i])) {
        texts[i] = std::to_string(*n);
        types[i] = kInt8;
      } else if (const auto* t = std::get_if<std::string>(&params[i])) {
        texts[i] = *t;
        types[i] = kText;
      } else {
        texts[i] = std::get<Blob>(params[i]).bytes;
        types[i] = kBytea;
        formats[i] = 1;
      }
      values[i] = texts[i].data();
      lengths[i] = static_cast<int>(texts[i].size());
    }
    const std::string text = dollars(sql);
    PGresult* result = PQexecParams(conn_, text.c_str(), static_cast<int>(params.size()),
                                    types.data(), values.data(), lengths.data(), formats.data(), 0);
    return rowsOf(result);
  }

  void script(const char* sql) override {
    ready();
    rowsOf(PQexec(conn_, sql));
  }

  void begin() override { script("BEGIN"); }
  void commit() override { script("COMMIT"); }
  void rollback() noexcept override {
    if (PQstatus(conn_) == CONNECTION_OK) PQclear(PQexec(conn_, "ROLLBACK"));
  }
  void hold(std::string_view key) override {
    query("SELECT pg_advisory_xact_lock(1, hashtext(?1))", {std::string(key)});
  }
  const char* claimLock() const override { return " FOR UPDATE SKIP LOCKED"; }
  bool postgres() const override { return true; }
  long long layout() override {
    script("CREATE TABLE IF NOT EXISTS hall_layout(version BIGINT NOT NULL)");
    return query("SELECT coalesce(max(version), 0) FROM hall_layout", {}).integer(0, 0);
  }
  void setLayout(long long layout) override {
    script("DELETE FROM hall_layout");
    query("INSERT INTO hall_layout(version) VALUES(?1)", {layout});
  }
  // Two servers that start together: the second waits here for the first
  // to have set the layouts, then finds them set.
  void holdLayouts() override { script("SELECT pg_advisory_xact_lock(2, 0)"); }

 private:
  void connect() {
    PQfinish(conn_);
    // Defaults the URL may change: a server that went away over TCP
    // without a word is found gone within a minute, not hours.
    const char* keys[] = {"connect_timeout",
                          "keepalives_idle",
                          "keepalives_interval",
                          "keepalives_count",
                          "application_name",
                          "dbname",
                          nullptr};
    const char* values[] = {kConnectSeconds,   "20",         "10",   "3",
                            "pelkaronde-hall", url_.c_str(), nullptr};
    conn_ = PQconnectdbParams(keys, values, 1);
    lastTry_ = Clock::now();
    if (PQstatus(conn_) != CONNECTION_OK) {
      throw StoreError("the database cannot be reached: " + trimmed(PQerrorMessage(conn_)));
    }
    // The server's notices ("already exists, skipping" of the layouts
    // applied again) are no news to the hall's log.
    PQsetNoticeProcessor(
        conn_, [](void*, const char*) {}, nullptr);
  }
  // A lost connection is made again, at most every kRetryAfter.
  void ready() {
    if (conn_ && PQstatus(conn_) == CONNECTION_OK) return;
    if (Clock::now() - lastTry_ < kRetryAfter) {
      throw StoreError("the database cannot be reached: " + trimmed(PQerrorMessage(conn_)));
    }
    connect();
  }
  Rows rowsOf(PGresult* result) {
    struct Clear {
      PGresult* r;
      ~Clear() { PQclear(r); }
    } clear{result};
    const ExecStatusType status = PQresultStatus(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
      throw StoreError(trimmed(result ? PQresultErrorMessage(result) : PQerrorMessage(conn_)));
    }
    Rows rows;
    const int columns = PQnfields(result);
    for (int r = 0; r < PQntuples(result); ++r) {
      auto& row = rows.rows.emplace_back();
      for (int c = 0; c < columns; ++c) {
        const char* v = PQgetvalue(result, r, c);
        const int length = PQgetlength(result, r, c);
        row.push_back(PQftype(result, c) == kBytea ? unhex(v, length) : std::string(v, length));
      }
    }
    return rows;
  }

  std::string url_;
  PGconn* conn_ = nullptr;
  Clock::time_point lastTry_;
};

}  // namespace

std::unique_ptr<Database> openPostgres(const std::string& url) {
  return std::make_unique<PostgresDatabase>(url);
}

}  // namespace hall
