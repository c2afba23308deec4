// The top-five table: its records, the file PELKAR.HSC that keeps them, the
// entry of a new result at the end of a game and the H view during play.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace screens {

// One entry of the table; every field is kept as text.
struct ScoreRecord {
  std::string initials = "---";
  std::string score = "0";  // the game writes whole numbers, digits only
  std::string level = "-";
};

// The file's records: its first five lines.
inline constexpr int kScoreRecords = 5;

// Slots 1-5 hold the table best first; slot 6 takes a new result before the
// ordering. Slot 0 is not used.
using ScoreTable = std::array<ScoreRecord, kScoreRecords + 2>;

// End of a game: game-over tiles, the table entry if the score qualifies,
// then the play-again prompt.
void enterTopScore();
// H: the table as the file holds it, until a key is pressed.
void showTopScores();
// The heading and the five rows of slots 1-5.
void drawScoreRows(const ScoreTable& table);

// --- The file and the order of its records.

inline constexpr const char* kScoreFile = "PELKAR.HSC";

// The value a score field stands for: the number its text begins with.
double scoreValue(const ScoreRecord& record);

// True when a final score enters the table: at least 100, and not below the
// fifth entry's score.
bool entersTable(double finalScore, const ScoreTable& table);

// Sorts slots 1-6 best first; of equal scores the one from the higher slot
// ends up first, so a new result goes above the old ones it ties with.
void orderScores(ScoreTable& table);

// The fields of one line of the file as the record reading takes them.
std::vector<std::string> splitRecordLine(const std::string& line);
// True when the fields are one record: three readable texts. Initials and
// level are kept as they are; the score counts as the number it begins with.
bool isScoreRecord(const std::vector<std::string>& fields);

// Reads slots 1-5 from the first five lines of the file; a line may end
// with CR LF, CR or LF alone, and lines after the fifth are not read. Lines
// that are not a record are left out, the records that are keep their
// order, and default rows fill the rest. Returns false when the file needed
// such repair, true when its first five lines were records. Opens and closes
// the file itself, so it can be called again to see the file as it is now.
bool readScoreTable(ScoreTable& table);
// Rewrites the file with slots 1-5; the level fields lose their blanks.
void writeScoreTable(ScoreTable& table);
// Enters a new result into the table as the file holds it now, and rewrites
// the file. The file is opened for writing first, which keeps other copies of
// the game from writing it meanwhile, and then read again: a result another
// copy entered since this one read the table stays, and the new one takes
// its place among them by the same order.
void addScoreRecord(ScoreRecord entry, ScoreTable& table);

}  // namespace screens
