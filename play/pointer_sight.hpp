// Of the pointer's moves, a recording keeps those the game can tell apart.
//
// The game sees the mouse driver's position only when it reads it, and it
// reads it only to find the cell of the grid under the pointer
// (game/placing.cpp), by comparing the position with the cells' edges. Two
// positions whose comparisons with every edge come out the same are one to
// the game: its state, its pictures and its sounds go the same way
// whichever of them it reads. So a move is written down only when a read
// would otherwise find, in the replay, a position the game tells apart from
// the player's; and it is written at the instant of that read, or of the
// input that comes before it, where the replay hands it to the machine in
// the wait before the read. A hand's many moves a second become the few
// that cross an edge, and their instants those of the game's reads.
//
// A position the program sets (its reset, MOUSEPUT) is the same in the
// replay, so a move held back before it carries nothing; one held back
// when the program sets new limits is written as it was, since where the
// pointer was decides where the limits put it.
#pragma once

#include <functional>
#include <optional>

#include "host/pc/frontend.hpp"
#include "host/pc/host.hpp"

namespace play {

// Which of the positions the game tells apart a driver position (x 0-639,
// y 0-199) is: two positions have the same number exactly when every read
// of the game finds the same of them.
int seenPlace(int x, int y);

class PointerSight {
 public:
  // `write` puts an input into the recording at a host instant.
  explicit PointerSight(std::function<void(host::Nanos, const host::Input&)> write)
      : write_(std::move(write)) {}

  // An input reaches the machine at host instant `at`, before it acts: a
  // move is held back; any other input is written, after the move held
  // back when a read would tell the two positions apart.
  void input(host::Nanos at, const host::Input& input);
  // The program used the driver's position at host instant `now`.
  void used(host::Nanos now, host::PointerUse use);

 private:
  // Whether a read now would find, in the replay, another place than the
  // player's pointer is at.
  bool wouldBeSeen() const;
  void writeHeld(host::Nanos at);

  std::function<void(host::Nanos, const host::Input&)> write_;
  // The latest move not written: while there is none, the replay's driver
  // holds the player's very position.
  std::optional<host::Input> held_;
  // The place of the replay's driver position, once known.
  std::optional<int> replayed_;
};

}  // namespace play
