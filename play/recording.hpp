// The window's recordings of the game: every input with its host instant (of
// the pointer's moves, those the game can tell apart: play/pointer_sight.hpp),
// as a play script that the simulation replays to the very same end. Written to
// a file as the game goes when the player asks (--record), and kept in the
// player's folder for every game that enters the top-five table, under a name
// made of the table's row.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/sim/recorder.hpp"
#include "play/final_score.hpp"
#include "play/game_checks.hpp"
#include "play/pointer_sight.hpp"
#include "screens/score_table.hpp"

namespace play {

class GameRecording {
 public:
  // Begins recording the program about to run on the attached front end:
  // the time of day it starts at and the player's files as they are now.
  // `file`: where to write the recording as it goes, if anywhere; `keep`:
  // the folder that keeps the recordings of games that enter the table.
  // `tell` hears, once, that the file can no longer be written: the game
  // goes on, and the file keeps its whole lines, which replay.
  // `unfinished`: where the game in progress is kept as it goes, so that it
  // can be resumed (removed at the end unless a game was still on);
  // `continuing`: the recording of a resumed game so far, to go on with
  // instead of beginning anew (made at the instant the game is handed over,
  // inside a wait). A new recording names what made it and carries the
  // game's checks (play/game_checks.hpp); one going on carries them when
  // it names what made it.
  GameRecording(const std::optional<std::filesystem::path>& file, std::filesystem::path keep,
                std::function<void(const std::string&)> tell = {},
                const std::optional<std::filesystem::path>& unfinished = {},
                const std::optional<std::string>& continuing = {});
  ~GameRecording();
  GameRecording(const GameRecording&) = delete;
  GameRecording& operator=(const GameRecording&) = delete;

  // The program has ended at host time `now`, by itself or by the player's
  // closing it: the recording gets its end and the final score.
  void finish(host::Nanos now);
  // Writes out what is not written yet (the inputs of a wait's last instant).
  void flush() {
    sight_.settle();
    write();
  }

  // The recording so far.
  const std::string& text() const { return recorder_.text(); }
  // Where the recording of a game that entered the table was kept, if any.
  const std::vector<std::filesystem::path>& kept() const { return kept_; }

 private:
  void write();
  void keep(const screens::ScoreRecord& entry, int row);

  host::sim::Recorder recorder_;
  // Of the pointer's moves, those the game can tell apart go in.
  PointerSight sight_;
  // A file written as the game goes, while it can be: whole lines.
  struct Out {
    std::filesystem::path path;
    int fd = -1;
    long written = 0;
    bool opened = false;  // the file is this recording's own
  };
  bool append(Out& out, const std::string& lines, int& error);
  std::optional<std::filesystem::path> file_;
  Out out_;         // the file asked for
  Out unfinished_;  // the game in progress, in the player's folder
  std::function<void(const std::string&)> tell_;
  std::filesystem::path keep_;
  std::vector<std::filesystem::path> kept_;
  bool closed_ = false;  // the player closed the program
  FinalScore finalScore_;
  std::optional<CheckWatch> checks_;
  host::Subscription inputs_, pointerUses_, waits_, gameOver_;
};

// The player's files a recording starts from: those the game reads and
// writes in the player's folder, as they are now (a file given instead, as
// --slow gives PELKAR.SLW, as the game finds it: empty).
std::vector<host::sim::StartFile> playerFiles();

// Removes the kept recordings in `folder` of games no longer in the table:
// of each row's name, as many of the newest as the table has such rows.
void forgetLeftRecordings(const std::filesystem::path& folder,
                          const std::vector<screens::ScoreRecord>& table);

}  // namespace play
