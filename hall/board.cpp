#include "hall/board.hpp"

#include <algorithm>
#include <chrono>
#include <mutex>

namespace hall {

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

bool Board::better(const Row& a, long long score, int level, long long seq) {
  if (a.score != score) return a.score > score;
  if (a.level != level) return a.level > level;
  return a.seq < seq;
}

void Board::add(const BoardEntry& entry, long long seq) {
  std::unique_lock lock(mutex_);
  const auto at = std::partition_point(rows_.begin(), rows_.end(), [&](const Row& r) {
    return better(r, entry.score, entry.level, seq);
  });
  rows_.insert(at, Row{entry.score, entry.level, seq, entry});
  ++changes_;
}

long long Board::rankOf(long long score, int level, long long seq) const {
  std::shared_lock lock(mutex_);
  const auto at = std::partition_point(rows_.begin(), rows_.end(),
                                       [&](const Row& r) { return better(r, score, level, seq); });
  return (at - rows_.begin()) + 1;
}

BoardPage Board::page(Period period, std::int64_t now, long long first, int count) const {
  std::shared_lock lock(mutex_);
  BoardPage page;
  const auto take = [&](std::size_t at, long long rank) {
    BoardEntry e = rows_[at].entry;
    e.rank = rank;
    page.entries.push_back(std::move(e));
  };
  if (period == Period::all) {
    page.total = static_cast<long long>(rows_.size());
    for (long long i = first; i < page.total && i < first + count; ++i) {
      take(static_cast<std::size_t>(i), i + 1);
    }
    return page;
  }
  const std::int64_t start = periodStart(period, now);
  std::lock_guard made(periodsMutex_);
  Period_& p = periods_[period == Period::month ? 0 : 1];
  if (p.start != start || p.changes != changes_) {
    p.rows.clear();
    for (std::size_t i = 0; i < rows_.size(); ++i) {
      if (rows_[i].entry.sentAt >= start) p.rows.push_back(i);
    }
    p.start = start;
    p.changes = changes_;
  }
  page.total = static_cast<long long>(p.rows.size());
  for (long long i = first; i < page.total && i < first + count; ++i) {
    take(p.rows[static_cast<std::size_t>(i)], i + 1);
  }
  return page;
}

}  // namespace hall
