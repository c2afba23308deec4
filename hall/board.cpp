/*
 * Names and bounds the board's periods and keeps the ranked board. add indexes each new entry in
 * the all-time tree and in any period tree already built. page builds a period's tree from the
 * all-time tree on first use and rebuilds it when the period turns.
 */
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
  // Reached only for a value outside the three enumerators.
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
  // Truncates to the UTC day: now = 90000 falls in the day that starts at 86400.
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
      // wd - Monday counts 0..6 days back; a Wednesday steps back 2.
      const sys_days monday = day - (wd - Monday);
      return sys_seconds(monday).time_since_epoch().count();
    }
  }
  return 0;
}

void Board::add(const BoardEntry& entry, long long seq) {
  std::unique_lock lock(mutex_);
  const Key key{entry.score, entry.level, seq};
  entries_.push_back(entry);
  all_.insert({key, entries_.size() - 1});
  for (PeriodRanks& p : periods_) {
    // A start of -1 marks a tree not yet built; page builds it from all_, so skipping it here
    // loses nothing.
    if (p.start >= 0 && entry.sentAt >= p.start) p.ranked.insert({key, entries_.size() - 1});
  }
}

long long Board::rankOf(long long score, int level, long long seq) const {
  std::shared_lock lock(mutex_);
  return static_cast<long long>(all_.order_of_key(Key{score, level, seq})) + 1;
}

void Board::pageOf(const Ranked& ranked, const std::vector<BoardEntry>& entries, long long first,
                   int count, BoardPage& page) {
  page.total = static_cast<long long>(ranked.size());
  // total is set even when first is out of range, so callers still learn the period's size.
  if (first < 0 || first >= page.total) return;
  auto at = ranked.find_by_order(static_cast<std::size_t>(first));
  // Ranks are 1-based: first = 20 and count = 10 give ranks 21..30, or fewer at the tree's end.
  for (long long rank = first + 1; at != ranked.end() && rank <= first + count; ++at, ++rank) {
    BoardEntry e = entries[at->second];
    e.rank = rank;
    page.entries.push_back(std::move(e));
  }
}

BoardPage Board::page(Period period, std::int64_t now, long long first, int count) const {
  std::shared_lock lock(mutex_);
  BoardPage page;
  if (period == Period::all) {
    pageOf(all_, entries_, first, count, page);
    return page;
  }
  const std::int64_t start = periodStart(period, now);
  std::lock_guard made(periodsMutex_);
  PeriodRanks& p = periods_[period == Period::month ? 0 : 1];
  // The shared lock admits many readers at once, so periodsMutex_ keeps two of them from
  // rebuilding the same tree together.
  if (p.start != start) {
    p.ranked.clear();
    for (const auto& [key, at] : all_) {
      if (entries_[at].sentAt >= start) p.ranked.insert({key, at});
    }
    p.start = start;
  }
  pageOf(p.ranked, entries_, first, count, page);
  return page;
}

}  // namespace hall
