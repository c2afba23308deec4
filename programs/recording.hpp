// The window's recordings of the game: every input with its host instant, as
// a play script that the simulation replays to the very same end. Written to
// a file as the game goes when the player asks (--record), and kept in the
// player's folder for every game that enters the top-five table, under a name
// made of the table's row.
#pragma once

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "host/sim/recorder.hpp"
#include "programs/final_score.hpp"

namespace programs {

class GameRecording {
 public:
  // Begins recording the program about to run on the attached front end:
  // the time of day it starts at and the player's files as they are now.
  // `file`: where to write the recording as it goes, if anywhere; `keep`:
  // the folder that keeps the recordings of games that enter the table.
  GameRecording(const std::optional<std::filesystem::path>& file, std::filesystem::path keep);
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
  void tableWritten(const std::filesystem::path& path);

  std::optional<std::string> table_;  // the table file as it last stood
  host::sim::Recorder recorder_;
  std::ofstream out_;
  std::filesystem::path keep_;
  std::vector<std::filesystem::path> kept_;
  bool closed_ = false;  // the player closed the program
  FinalScore finalScore_;
};

// The player's files a recording starts from: those the game reads and
// writes in the player's folder, as they are now.
std::vector<host::sim::StartFile> playerFiles();

}  // namespace programs
