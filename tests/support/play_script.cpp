/*
 * Builds play-script text that lays pipes. clickAt turns a cell into a pointer move followed by a
 * click 10 ms later. lay walks the level's piece queue and sends each piece to a wanted cell of
 * its kind, or else to the next dump cell. straightFor and step map directions 1 to 4 to a
 * straight kind and to a neighbouring cell.
 */
#include "tests/support/play_script.hpp"

namespace playscript {

std::string clickAt(int ms, Cell cell) {
  // The driver counts x in half pixels.
  const int x = 2 * (cellLeft(cell.col) + 12), y = cellTop(cell.row) + 10;
  return "at " + std::to_string(ms) + " mouse " + std::to_string(x) + " " + std::to_string(y) +
         "\nat " + std::to_string(ms + 10) + " click\n";
}

Plan lay(const std::vector<long long>& queue, const std::vector<Want>& wanted,
         const std::vector<Cell>& dumps, int fromMs, int gapMs) {
  Plan plan;
  plan.nextMs = fromMs;
  std::vector<bool> done(wanted.size(), false);
  std::size_t remaining = wanted.size();
  // Entry 0 of the queue is skipped, and no more than 154 pieces are clicked.
  for (std::size_t k = 1; k < queue.size() && k <= 154 && remaining > 0; ++k) {
    Cell target{};
    bool found = false;
    // The first unfilled wanted cell of the piece's kind takes it, so several cells wanting one
    // kind fill in list order.
    for (std::size_t i = 0; i < wanted.size() && !found; ++i) {
      if (!done[i] && wanted[i].kind == queue[k]) {
        done[i] = true;
        --remaining;
        target = wanted[i].cell;
        found = true;
      }
    }
    if (!found) {
      // When the dump cells run out the plan comes back with complete still false.
      if (plan.dumped >= static_cast<int>(dumps.size())) return plan;
      target = dumps[plan.dumped++];
    }
    plan.script += clickAt(plan.nextMs, target);
    plan.nextMs += gapMs;
  }
  plan.complete = remaining == 0;
  return plan;
}

int straightFor(int direction) {
  // Directions 1 and 3 (up and down) take the upright kind; every other value takes the across
  // kind.
  return direction == 1 || direction == 3 ? kUpright : kAcross;
}

Cell step(Cell cell, int direction) {
  switch (direction) {
    case 1:
      return {cell.col, cell.row - 1};
    case 2:
      return {cell.col + 1, cell.row};
    case 3:
      return {cell.col, cell.row + 1};
    // Direction 4 and any value outside 1 to 3 step left.
    default:
      return {cell.col - 1, cell.row};
  }
}

}  // namespace playscript
