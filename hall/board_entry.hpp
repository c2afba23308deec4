// The board's periods and entries, as the store gives them and the pages
// show them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace hall {

enum class Period { all, month, week };
const char* periodName(Period period);
std::optional<Period> periodNamed(const std::string& name);
// The first second of the period that holds `now` (UTC; a week begins on
// Monday), 0 for all time.
std::int64_t periodStart(Period period, std::int64_t now);

struct BoardEntry {
  long long rank = 0;
  std::string id;
  std::string name;
  long long score = 0;
  int level = 0;
  std::int64_t sentAt = 0;
};

struct BoardPage {
  std::vector<BoardEntry> entries;
  long long total = 0;  // entries of the period
};

}  // namespace hall
