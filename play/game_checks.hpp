// What a recording says of the game it holds, so that a replay can tell
// where it parts ways with it: what made it (the program's version, the
// version of the game's rules and a digest of the game's data files), and
// digests of the machine at each level's start and end and at each game's
// end (host/sim/script.hpp: MadeBy, Check). Those moments are found from the
// game's state at each wait, alike when a game is recorded and when it is
// replayed, so that the same game comes to the same checks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "host/pc/listeners.hpp"
#include "host/sim/script.hpp"

namespace play {

// The version of the game's rules. Bump it whenever a change would change
// how a recorded game plays: what the game shows or holds at any instant for
// the same input at the same instants, its timing and its sound. Recordings
// made before then name the earlier version, so that a replay that parts
// ways with one can say why it may.
inline constexpr long long kRulesVersion = 1;

// This program as a recording names it: its version, kRulesVersion and a
// digest of the game's data files as the machine finds them now (once the
// front end is attached and the game's folders are set).
host::sim::MadeBy thisProgram();

// A digest of the machine as the game stands: the game's state (as the
// `state` action writes it), the graphics memory, text page 0 and the
// display mode. Not the mouse driver's position: a recording keeps only the
// pointer's moves that the game can tell apart, so a replay may leave the
// driver elsewhere while the game is the same.
std::uint64_t machineDigest();

// Follows the game from wait to wait and tells each check as it comes: a
// level's start (the game's level changed to one above 0), the level's end
// (its liquid ended) and a game's end (the level back to 0, as the
// play-again prompt sets it; told with the level the game ended at).
class CheckWatch {
 public:
  using Tell = std::function<void(const host::sim::Check&)>;

  // From the program's start: the game as a fresh load of the program has it.
  explicit CheckWatch(Tell tell);
  // A game going on from its recording, whose last check is `last` (none
  // when it has none yet): made inside a wait, where what changed since that
  // check is told at once, as it would have been at this wait's beginning.
  CheckWatch(Tell tell, const std::optional<host::sim::Check>& last);
  CheckWatch(const CheckWatch&) = delete;
  CheckWatch& operator=(const CheckWatch&) = delete;

 private:
  void look();
  // The game's level or its liquid's end changed since the last wait.
  void changed(int level, bool ended);

  Tell tell_;
  int level_ = 0;
  bool ended_ = false;  // the level's liquid has ended
  host::Subscription waits_;
};

// A replay checked as it goes against the checks of its script. It parts
// ways at the first check that differs from the recording's (its instant,
// level, kind or digest), at one the recording has that never comes, or at
// one that comes that the recording lacks. Checks later than the
// recording's last input and last check are not looked at: a recording kept
// a few seconds past its last line vouches for nothing there. A script that
// is not checked (Script::checked) never parts ways.
class ReplayChecks {
 public:
  // Follows the waits from now on; `script` outlives it.
  explicit ReplayChecks(const host::sim::Script& script);
  ReplayChecks(const ReplayChecks&) = delete;
  ReplayChecks& operator=(const ReplayChecks&) = delete;

  // The program is about to start on the machine as the replay set it up
  // (this program's data are read there): for the start of its entry.
  void starting();
  // The run ended at host instant `at`. `stopped`: the script stopped it
  // before the program ended by itself, so that the checks from `at` on
  // rightly never came.
  void ended(host::Nanos at, bool stopped);

  // "" while the replay goes with its recording; once it parted ways, the
  // one line that says where: "this recording parts ways at level 3
  // (recorded by 0.1, rules 1 data 3fa2c1b0; this is 0.1, rules 1 data
  // 3fa2c1b0)".
  std::string partingWays() const;
  // `then` is called once, as the replay parts ways; it may end the program.
  void whenParting(std::function<void()> then) { whenParting_ = std::move(then); }

 private:
  void seen(const host::sim::Check& check);
  void part(int level);

  const host::sim::Script& script_;
  host::Nanos until_ = 0;  // the last input's or check's instant
  std::size_t next_ = 0;   // the recording's next check
  std::optional<host::sim::MadeBy> this_;
  std::optional<int> partedAt_;  // the level
  std::optional<CheckWatch> watch_;
  std::function<void()> whenParting_;
};

}  // namespace play
