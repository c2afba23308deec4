// The board in memory: every game on it, best first, so that any page of
// it, of any period, and any game's rank are read without a query. The
// store loads it when it opens and adds the games put on the board since,
// by this server or any other, before it answers from it. Each period's
// games are kept in a tree that counts the games under each node, so that
// putting a game on the board, finding a page's first game and a game's
// rank each cost the logarithm of the board's size, however deep the page.
#pragma once

#include <cstdint>
#include <ext/pb_ds/assoc_container.hpp>
#include <ext/pb_ds/tree_policy.hpp>
#include <mutex>
#include <shared_mutex>
#include <vector>

#include "hall/board_entry.hpp"

namespace hall {

class Board {
 public:
  // Puts a game on the board; `seq` orders games of equal score and level
  // (the earlier sent first).
  void add(const BoardEntry& entry, long long seq);
  // `count` entries of the period holding `now` from the `first` (0 on).
  BoardPage page(Period period, std::int64_t now, long long first, int count) const;
  // The rank of all time of a game on the board.
  long long rankOf(long long score, int level, long long seq) const;

 private:
  struct Key {
    long long score;
    int level;
    long long seq;
  };
  struct Better {
    bool operator()(const Key& a, const Key& b) const {
      if (a.score != b.score) return a.score > b.score;
      if (a.level != b.level) return a.level > b.level;
      return a.seq < b.seq;
    }
  };
  // Best first, each game's place in `entries_`.
  using Ranked = __gnu_pbds::tree<Key, std::size_t, Better, __gnu_pbds::rb_tree_tag,
                                  __gnu_pbds::tree_order_statistics_node_update>;
  static void pageOf(const Ranked& ranked, const std::vector<BoardEntry>& entries, long long first,
                     int count, BoardPage& page);

  mutable std::shared_mutex mutex_;
  std::vector<BoardEntry> entries_;  // in the order they came
  Ranked all_;
  // The games of this month and of this week: kept as games come, and made
  // again from the whole board when the period turns.
  struct PeriodRanks {
    std::int64_t start = -1;
    Ranked ranked;
  };
  mutable PeriodRanks periods_[2];
  mutable std::mutex periodsMutex_;
};

}  // namespace hall
