// Of the pointer's moves, a recording keeps those the game can tell apart;
// of the instants of its buttons, the roundest the game cannot tell apart.
//
// The game sees the mouse driver's position only when it reads it, and it
// reads it only to find the cell of the grid under the pointer
// (game/placing.cpp), by comparing the position with the cells' edges. Two
// positions whose comparisons with every edge come out the same are one to
// the game: its state, its pictures and its sounds go the same way
// whichever of them it reads. So a move is written down only when a read
// would otherwise find, in the replay, a position the game tells apart from
// the player's, and then as the middle of the place the game would find
// (the middle of a cell, or of an edge's line), which a move of a cell's
// width takes the fewest bytes to say; and it is written before that read,
// or before the input
// that comes first, and after the program's use of the pointer before it:
// the replay hands it to the machine in one of the waits between, where
// the game cannot tell one instant from another. Of those instants it takes
// the roundest (a whole second, tenth, hundredth of a second and so on),
// which a recording writes in the fewest digits. A hand's many moves a
// second become the few that cross an edge, at round instants.
//
// The buttons go the same way: the game sees them only through the driver's
// press counts, which it reads (or clears) at instants of its own, so a
// press or a release goes in at the roundest instant after the last of
// those, up to when it came (never before what the recording holds).
//
// A position the program sets (its reset, MOUSEPUT) is the same in the
// replay, so a move held back before it carries nothing. When the program
// sets new limits, the player's very position goes in first, since where
// the pointer was decides where the limits put it.
//
// The inputs of a wait's last instant are held until another instant's
// come or the program's next wait begins. A key that ends a wait (the game
// waiting for one) lets the program go on at that very instant: when it
// then uses the pointer before it waits again, a replay, which hands the
// key over and lets the program go on, could only hand it a move written
// after the key once that use is past. Such a move goes into the recording
// before the inputs of that instant instead, which the program only sees
// once the wait is over.
#pragma once

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "host/kit/pointer_map.hpp"
#include "host/pc/frontend.hpp"
#include "host/pc/host.hpp"

namespace play {

// Which of the positions the game tells apart a driver position (x 0-639,
// y 0-199) is: two positions have the same number exactly when every read
// of the game finds the same of them.
int seenPlace(int x, int y);
// The middle of the place of (x, y) that seenPlace names, within the
// driver's limits; (x, y) itself where the middle is beyond them.
host::Point placeMiddle(int x, int y, const host::MouseDriver& limits);

class PointerSight {
 public:
  // `write` puts an input into the recording at a host instant.
  explicit PointerSight(std::function<void(host::Nanos, const host::Input&)> write)
      : write_(std::move(write)) {}

  // An input reaches the machine at host instant `at`, before it acts: a
  // move is held back; any other input goes in (written as the next wait
  // begins), after a move to where the player's pointer is when a read
  // would tell the two places apart (a button at the roundest instant since
  // the press counts' last use).
  void input(host::Nanos at, const host::Input& input);
  // The program used the driver at host instant `now`.
  void used(host::Nanos now, host::PointerUse use);
  // Something else goes into the recording at host instant `at`, after
  // every input so far: what is written after it is not written before
  // that instant.
  void wrote(host::Nanos at);
  // A wait of the program begins: the inputs held since the last one are
  // written. True when there were any.
  bool waits();
  // Writes the inputs held now, before anything else of the recording.
  void settle();

 private:
  // Whether a read now would find, in the replay, another place than the
  // player's pointer is at.
  bool wouldBeSeen() const;
  // Writes a move to the middle of the player's place, or to the player's
  // very position, before `before`: for a use of the pointer at that
  // instant, before the inputs held when the replay could not hand it over
  // after them in time.
  void writeMove(host::Nanos before, bool exactly, bool forUse);
  // Holds an input to be written at host instant `at`, which came at host
  // instant `came`; those held from an earlier instant are written first.
  void hold(host::Nanos at, const host::Input& input, host::Nanos came);

  std::function<void(host::Nanos, const host::Input&)> write_;
  // The inputs that came last in the current wait, all at host instant
  // heldAt_, not written yet (with the moves written before them), and the
  // latest instant written before them.
  std::vector<std::pair<host::Nanos, host::Input>> held_;
  host::Nanos heldAt_ = 0;
  host::Nanos beforeHeld_ = 0;
  // Where the player's moves left the driver, and whether the replay's
  // driver is there too (else it is in the same place, or a move waits).
  host::Point moved_;
  bool exact_ = true;
  // The place of the replay's driver position, once known.
  std::optional<int> replayed_;
  // The instant of the program's last use of the driver's position: a move
  // written at it would reach the replay's machine before that use.
  std::optional<host::Nanos> lastUse_;
  // The instant of the program's last read or clearing of the press counts.
  std::optional<host::Nanos> lastPresses_;
  host::Nanos lastWritten_ = 0;  // the latest instant in the recording
};

}  // namespace play
