// The board in memory: every game on it, best first, so that any page of
// it, of any period, and any game's rank are read without a query. The
// store loads it when it opens and adds the games put on the board since,
// by this server or any other, before it answers from it.
#pragma once

#include <cstdint>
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
  struct Row {
    long long score;
    int level;
    long long seq;
    BoardEntry entry;
  };
  static bool better(const Row& a, long long score, int level, long long seq);

  mutable std::shared_mutex mutex_;
  std::vector<Row> rows_;  // best first
  long long changes_ = 0;
  // The rows of this month and of this week: made again when the board
  // changes or the period turns.
  struct Period_ {
    std::int64_t start = -1;
    long long changes = -1;
    std::vector<std::size_t> rows;
  };
  mutable Period_ periods_[2];
  mutable std::mutex periodsMutex_;
};

}  // namespace hall
