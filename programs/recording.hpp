// The window's recordings of the game: every input with its host instant, as
// a play script that the simulation replays to the very same end. Written to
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
#include "programs/final_score.hpp"
#include "screens/score_table.hpp"

namespace programs {

class GameRecording {
 public:
  // Begins recording the program about to run on the attached front end:
  // the time of day it starts at and the player's files as they are now.
  // `file`: where to write the recording as it goes, if anywhere; `keep`:
  // the folder that keeps the recordings of games that enter the table.
  // `tell` hears, once, that the file can no longer be written: the game
  // goes on, and the file keeps its whole lines, which replay.
  GameRecording(const std::optional<std::filesystem::path>& file, std::filesystem::path keep,
                std::function<void(const std::string&)> tell = {});
  ~GameRecording();
  GameRecording(const GameRecording&) = delete;
  GameRecording& operator=(const GameRecording&) = delete;

  // The program has ended at host time `now`, by itself or by the player's
  // closing it: the recording gets its end and the final score.
  void finish(host::Nanos now);

  // The recording so far.
  const std::string& text() const { return recorder_.text(); }
  // Where the recording of a game that entered the table was kept, if any.
  const std::vector<std::filesystem::path>& kept() const { return kept_; }

 private:
  void write();
  void keep(const screens::ScoreRecord& entry, int row);

  host::sim::Recorder recorder_;
  std::optional<std::filesystem::path> file_;
  int out_ = -1;      // the file asked for, while it can be written
  long written_ = 0;  // its bytes so far: whole lines
  std::function<void(const std::string&)> tell_;
  std::filesystem::path keep_;
  std::vector<std::filesystem::path> kept_;
  bool closed_ = false;  // the player closed the program
  FinalScore finalScore_;
  host::Subscription inputs_, gameOver_;
};

// The player's files a recording starts from: those the game reads and
// writes in the player's folder, as they are now (a file given instead, as
// --slow gives PELKAR.SLW, as the game finds it: empty).
std::vector<host::sim::StartFile> playerFiles();

// Removes the kept recordings in `folder` of games no longer in the table:
// of each row's name, as many of the newest as the table has such rows.
void forgetLeftRecordings(const std::filesystem::path& folder,
                          const std::vector<screens::ScoreRecord>& table);

}  // namespace programs
