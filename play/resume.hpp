// A game in progress kept in the player's folder as it goes, and resumed
// there: its recording replays at once (host time runs up without the
// front end sleeping) on a scratch copy of the player's files as they were when
// it began, then the game is the player's again at the instant it stopped,
// on the player's own files, and its recording goes on.
//
// What the replayed part wrote stays on the scratch copy: a table entry made
// before the stop is already in the player's table. From the hand-over on,
// the game reads the player's files as they are then, so a table changed
// meanwhile (another game finished) is kept, and the resumed game's entry
// goes into it as any game's does.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "host/kit/stage.hpp"
#include "host/sim/script.hpp"
#include "host/sim/script_cursor.hpp"

namespace play {

// Where the player's folder keeps the game in progress.
std::filesystem::path unfinishedGame(const std::filesystem::path& playerFolder);

// The one line said at start when an unfinished game waits in the player's
// folder; "" when none does.
std::string unfinishedNotice(const std::filesystem::path& playerFolder);

// A kept game that cannot be resumed (not a regular file, a link, larger
// than any recording, a line this program does not read, a newer format)
// is never removed: it is set aside beside where it was, as
// unfinished-<date>-<time>.play (never over a file that exists), so that
// the player keeps it and the next start does not stumble on it again.

// What a start finds where the game in progress is kept: "" when nothing is
// there; the notice of unfinishedNotice when a game waits that --resume can
// take; else the one line telling why the game there cannot be resumed and
// where it was set aside (after which nothing waits).
std::string checkUnfinishedGame(const std::filesystem::path& playerFolder);

// Moves the file `from` into `folder` as unfinished-DATE-TIME.play (then
// -2, -3 and so on), never over a file; the name it took, or "" with the
// reason in `error`.
std::filesystem::path moveAside(const std::filesystem::path& from,
                                const std::filesystem::path& folder, std::string& error);

// An unfinished game taken out of the player's folder to be resumed: it is
// gone from there at once, so that it is resumed once only.
struct TakenGame {
  host::sim::Script script;
  std::string begun;  // the recording to go on with: its lines up to the stop
  std::string text;   // the whole lines of the file as they were
  std::string bytes;  // the file's bytes as they were read
};
// Throws std::runtime_error: none waits, or (the game set aside, and the
// message says why and where) it cannot be resumed.
TakenGame takeUnfinishedGame(const std::filesystem::path& playerFolder);
// A game taken and stopped again before it was handed over (the window
// closed, the page left while it ran up): put back as it was, to be resumed
// the next time. Nothing is written over a game that waits there meanwhile.
void putBackUnfinishedGame(const std::filesystem::path& playerFolder, const TakenGame& game);
// A game taken whose replay failed before it was handed over (`why`: a
// run-time error, the game ending before the instant it stopped): written
// aside as it was read, never over a file, so that it is not tried again.
// Returns the line telling the player why and where it is.
std::string setAsideTakenGame(const std::filesystem::path& playerFolder, const TakenGame& game,
                              const std::string& why);

// The recorded part's input, delivered at once; at the instant the game
// stopped, `handOver` is called and the front end is the player's again.
class Resumption final : public host::InputSource, public host::Pace {
 public:
  Resumption(host::Stage& stage, const host::sim::Script& script, std::function<void()> handOver);
  ~Resumption() override;
  Resumption(const Resumption&) = delete;
  Resumption& operator=(const Resumption&) = delete;

  host::Nanos nextAt(host::Nanos now) const override;
  void deliverNext() override;
  host::Nanos reached(host::Nanos, host::Nanos) override { return host::kForever; }
  host::Nanos until(host::Nanos, host::Nanos, host::Nanos) override { return 0; }

  bool handedOver() const { return handedOver_; }
  // The player closed the program while the recorded part ran up.
  bool closed() const { return closed_; }

 private:
  host::Stage& stage_;
  host::sim::ScriptCursor cursor_;
  std::function<void()> handOver_;
  host::Nanos stop_ = 0;  // the instant the game stopped
  bool handedOver_ = false;
  bool closed_ = false;
  host::Subscription closing_;
};

}  // namespace play
