#include "hall/database.hpp"

#include <charconv>

#include "hall/postgres_database.hpp"
#include "hall/sqlite_database.hpp"

namespace hall {

long long Rows::integer(std::size_t row, std::size_t column) const {
  const std::string& t = text(row, column);
  long long value = 0;
  std::from_chars(t.data(), t.data() + t.size(), value);
  return value;
}

bool isDatabaseUrl(std::string_view where) {
  return where.starts_with("postgresql://") || where.starts_with("postgres://");
}

std::string shownWhere(std::string_view where) {
  if (!isDatabaseUrl(where)) return std::string(where);
  std::string shown(where);
  // user:password@ in the authority.
  const std::size_t from = shown.find("://") + 3;
  const std::size_t end = shown.find_first_of("/?#", from);
  const std::size_t at = shown.rfind('@', end == std::string::npos ? shown.size() : end);
  if (at != std::string::npos && at >= from) {
    const std::size_t colon = shown.find(':', from);
    if (colon != std::string::npos && colon < at) shown.replace(colon + 1, at - colon - 1, "***");
  }
  // password=... among the parameters.
  for (std::size_t p = shown.find("password=", from); p != std::string::npos;
       p = shown.find("password=", p + 1)) {
    if (p == 0 || (shown[p - 1] != '?' && shown[p - 1] != '&')) continue;
    const std::size_t value = p + 9;
    const std::size_t stop = shown.find_first_of("&#", value);
    shown.replace(value, (stop == std::string::npos ? shown.size() : stop) - value, "***");
  }
  return shown;
}

std::unique_ptr<Database> openDatabase(const std::string& where, std::string& told) {
  if (isDatabaseUrl(where)) return openPostgres(where);
  return openSqlite(where, told);
}

}  // namespace hall
