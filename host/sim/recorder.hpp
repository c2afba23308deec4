// Recordings: what reaches the machine, written down as a play script that
// replays it exactly (the script reader's language, host/sim/script.hpp, in
// the words of host/sim/script_words.hpp). The recorder writes every line a
// recording has: the header with what made it, the start and the player's
// files, an `at` line for each input and a `check` line for each check, and
// as the game ends its `end` and comments.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/pc/frontend.hpp"
#include "host/sim/script.hpp"

namespace host::sim {

// The note a recording begins with, after its first line: two comment lines.
inline constexpr std::string_view kRecordingNote =
    "# A recorded game of PELKARONDE: `pelkaronde-script FILE` replays it, `pelkaronde\n"
    "# --replay FILE` shows it. The player's files as the game found them at the start:\n";

// The lines of a recording, each without its newline, as the recorder
// writes them (and the compact form writes them back, compact_recording.hpp).
// The first line: the format and its version.
std::string formatLine(long long version);
// `made-by VERSION rules N data HEX8`: what made the recording.
std::string madeByLine(const MadeBy& madeBy);
// `check T level L KIND HEX16`: a digest of the machine at a moment of the game.
std::string checkLine(const Check& check);
// `start HH:MM:SS.hh`: the time of day at the start.
std::string startLine(const TimeOfDay& start);
// `file NAME HEX`, or `file NAME -` for none: a file of the player's.
std::string fileLine(const StartFile& file);
// `at T WORDS`: an action at host instant `at`, in the words given.
std::string atLine(Nanos at, std::string_view words);
// `end T`: a replay runs until host instant `at`.
std::string endLine(Nanos at);
// The comment of the game's final score.
std::string finalScoreLine(long long score, long long level);

// The values of a line written as madeByLine or checkLine writes it, byte
// for byte; none for any other line (the script reader reads a line written
// otherwise, but it is not taken back here).
std::optional<MadeBy> madeByOf(std::string_view line);
std::optional<Check> checkOf(std::string_view line);

// Whether the text of a recording says what made it (has a made-by line):
// only such a recording carries checks.
bool namesWhatMadeIt(std::string_view text);
// The last check line of the text of a recording, as the recorder writes
// them; none when it has none.
std::optional<Check> lastCheck(std::string_view text);

class Recorder {
 public:
  // Begins the script with the time of day at the start and the player's
  // files as the program will find them, after what made it, if told.
  Recorder(TimeOfDay start, const std::vector<StartFile>& files,
           const std::optional<MadeBy>& madeBy = std::nullopt);
  // Goes on with a script begun elsewhere: a game resumed.
  explicit Recorder(std::string begun) : text_(std::move(begun)) {}

  // Adds the line of one input that reached the machine at host instant `at`.
  void add(Nanos at, const Input& input);
  // Adds the line of a check.
  void addCheck(const Check& check);
  // Adds the `end` line: a replay runs until host instant `at`.
  void addEnd(Nanos at);
  // Adds the comment of the game's final score.
  void addFinalScore(long long score, int level);
  // Adds a comment line: "# " and the text.
  void addComment(const std::string& text);

  // The script so far.
  const std::string& text() const { return text_; }
  // What was added since the last call.
  std::string takeNew();

 private:
  void addLine(const std::string& line);

  std::string text_;
  std::size_t taken_ = 0;
};

}  // namespace host::sim
