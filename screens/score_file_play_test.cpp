// Table files as players leave them, played on the real program: unusual
// ones are read as they stand, damaged ones lose no record that reads well,
// and no write leaves half a file.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "host/pc/joined.hpp"
#include "tests/support/screen_scripts.hpp"

namespace {

using namespace screens_scripts;

// Five well-formed records with scores falling from 900 to 500, the pieces the damaged and
// complete files below are built from.
const std::string kA = "AAA,900,4", kB = "BB,800,3", kC = "C,700,2", kD = "DDD,600,2",
                  kE = "EE,500,1";

// A damaged file and the table it should read as: its readable records in their order, then
// default lines up to five.
struct DamageCase {
  const char* name;
  std::string file;
  std::string repaired;  // the table the game takes it for
};

// Each case drops the unreadable lines and moves the records after them up. For four_fields, kB
// with a fourth field is no record, so kA, kC, kD and kE fill slots 1-4 and one default line fills
// slot 5.
std::vector<DamageCase> damageCases() {
  // Bytes of every kind but the line ends and the end mark.
  std::string binary;
  // The 200 bytes come from a fixed formula, so the file is the same on every run.
  for (int i = 0; i < 200; ++i) {
    const char c = static_cast<char>((i * 37 + 11) % 256);
    // Line ends and byte 26 are swapped for byte 127, so the block stays one line that is no
    // record and the file is not cut short.
    binary += (c == '\r' || c == '\n' || c == 26) ? '\x7f' : c;
  }
  // half_a_record ends in C,7 with no line end and only two fields, which is no record. all_binary
  // has no line end at all, so the whole file is one line. huge_line holds 6000 characters of
  // initials, too many for a record.
  return {
      {"too_short", kA + "\r\n" + kB + "\r\n",
       fiveLines(kA, kB, kDefaultLine, kDefaultLine, kDefaultLine)},
      {"half_a_record", kA + "\r\n" + kB + "\r\nC,7",
       fiveLines(kA, kB, kDefaultLine, kDefaultLine, kDefaultLine)},
      {"empty", "",
       fiveLines(kDefaultLine, kDefaultLine, kDefaultLine, kDefaultLine, kDefaultLine)},
      {"four_fields", fiveLines(kA, kB + ",9", kC, kD, kE),
       fiveLines(kA, kC, kD, kE, kDefaultLine)},
      {"binary_line", kA + "\r\n" + binary + "\r\n" + kC + "\r\n" + kD + "\r\n" + kE + "\r\n",
       fiveLines(kA, kC, kD, kE, kDefaultLine)},
      {"all_binary", binary,
       fiveLines(kDefaultLine, kDefaultLine, kDefaultLine, kDefaultLine, kDefaultLine)},
      {"huge_line", fiveLines(kA, kB, std::string(6000, 'X') + ",1,1", kD, kE),
       fiveLines(kA, kB, kD, kE, kDefaultLine)},
  };
}

// Plays the H view twice, on the damaged file and on its repaired form, and compares the screen
// recordings: equal video shows the view skips the same lines the repair does.
TEST(DamagedScoreFile, TheHViewShowsTheRecordsThatReadWell) {
  for (const DamageCase& c : damageCases()) {
    SCOPED_TRACE(c.name);
    // h during the countdown opens the view, its screen is recorded 3000 ms later, and x follows
    // 100 ms after that.
    const std::string script = kIdleGame + at(kCountdownKeyAt, "key h") +
                               at(kCountdownKeyAt + 3000, "video table.vid") +
                               at(kCountdownKeyAt + 3100, "key x") + "end 15000\n";
    // Each case and each of its two runs gets its own directory, so no run sees another's file.
    const auto damaged = play::gameDirectory(std::string("damaged_view_") + c.name);
    play::writeFile(damaged / "PELKAR.HSC", c.file);
    runOk(damaged, script);
    const auto sound = play::gameDirectory(std::string("damaged_view_sound_") + c.name);
    play::writeFile(sound / "PELKAR.HSC", c.repaired);
    runOk(sound, script);
    EXPECT_TRUE(play::readFile(damaged / "table.vid") == play::readFile(sound / "table.vid"));
    // The view writes nothing.
    EXPECT_EQ(play::readFile(damaged / "PELKAR.HSC"), c.file);
  }
}

// The idle game's score does not qualify, yet the file afterwards equals the repaired table: a
// damaged file is rewritten at a game's end even when nothing enters.
TEST(DamagedScoreFile, TheEndOfAGameWritesTheRepairedTable) {
  for (const DamageCase& c : damageCases()) {
    SCOPED_TRACE(c.name);
    const auto dir = play::gameDirectory(std::string("damaged_end_") + c.name);
    play::writeFile(dir / "PELKAR.HSC", c.file);
    // The score does not enter: the play-again prompt follows at once.
    const play::Run run = runOk(dir, kIdleGame + at(kIdlePromptAt, "key n") +
                                         at(kIdlePromptAt + 1000, "key x") + "end 50000\n");
    // A normal exit shows the n answered the play-again prompt rather than being left waiting; the
    // output is printed if not.
    EXPECT_NE(run.output.find("program ended with status 0"), std::string::npos) << run.output;
    EXPECT_EQ(play::readFile(dir / "PELKAR.HSC"), c.repaired);
  }
}

// One record followed by a line of control bytes: the new result goes in above ZZ's 100, and the
// unreadable line gives way to defaults.
TEST(DamagedScoreFile, AnEntryGoesIntoTheRepairedTable) {
  const auto dir = play::gameDirectory("damaged_entry");
  play::writeFile(dir / "PELKAR.HSC", "ZZ,100,1\r\n\x01\x02\x03\r\n");
  // Typing three letters ends the entry without Enter; the run stops 3000 ms after the entry
  // begins.
  runOk(dir,
        kTwoPipeGame + at(kEntryAt, "type new") + "end " + std::to_string(kEntryAt + 3000) + "\n");
  EXPECT_EQ(play::readFile(dir / "PELKAR.HSC"),
            fiveLines("NEW," + std::to_string(kTwoPipeScore) + ",1", "ZZ,100,1", kDefaultLine,
                      kDefaultLine, kDefaultLine));
}

// The five lines ended by LF alone, where fiveLines ends them with CR LF as the game writes them.
std::string lineFeedsOnly(const std::string& a, const std::string& b, const std::string& c,
                          const std::string& d, const std::string& e) {
  return a + "\n" + b + "\n" + c + "\n" + d + "\n" + e + "\n";
}

// A complete file; the expectation is the file itself, unchanged.
struct KeptCase {
  const char* name;
  std::string file;
};

// Complete files, hand-edited or copied: every record reads. Each of them
// holds only scores above the two-pipe game's, so that game enters only if
// a record were lost or a score misread.
std::vector<KeptCase> keptCases() {
  // Empty initials, four initials and a score of 300x still read as records, and LF-only ends
  // count as line ends. Anything after the fifth line is not read, so none of these files loses a
  // record.
  return {
      {"four_initials", fiveLines("ABCD,900,1", kB, kC, kD, kE)},
      {"empty_initials_and_300x", fiveLines(kA, ",800,1", kC, kD, "E,300x,1")},
      {"line_feeds_only", lineFeedsOnly(kA, kB, kC, kD, kE)},
      {"six_lines", fiveLines(kA, kB, kC, kD, kE) + "FFF,400,1\r\n"},
      {"lines_after_the_fifth", fiveLines(kA, kB, kC, kD, kE) + "FFF,400,1\r\nextra\r\n"},
  };
}

// Unlike a damaged file, a complete one is not rewritten at the end of a game that does not enter:
// its bytes, LF endings and extra lines included, stay as they were.
TEST(CompleteScoreFile, AGameThatDoesNotEnterLeavesItByteForByte) {
  for (const KeptCase& c : keptCases()) {
    SCOPED_TRACE(c.name);
    const auto dir = play::gameDirectory(std::string("kept_") + c.name);
    play::writeFile(dir / "PELKAR.HSC", c.file);
    // Had the score entered, the n would be taken for an initial and the
    // program would still be waiting at the end.
    const play::Run run = runOk(
        dir, kTwoPipeGame + at(kEntryAt, "key n") + at(kEntryAt + 1000, "key x") + "end 50000\n");
    EXPECT_NE(run.output.find("program ended with status 0"), std::string::npos) << run.output;
    EXPECT_EQ(play::readFile(dir / "PELKAR.HSC"), c.file);
  }
}

TEST(CompleteScoreFile, TheHViewReadsLoneLineFeedsAsLineEndsAndStopsAtTheFifthLine) {
  const std::string plain = fiveLines(kA, kB, kC, kD, kE);
  const struct {
    const char* name;
    std::string file;
  } cases[] = {
      {"line_feeds_only", lineFeedsOnly(kA, kB, kC, kD, kE)},
      {"six_lines", plain + "FFF,400,1\r\n"},
  };
  const std::string script = kIdleGame + at(kCountdownKeyAt, "key h") +
                             at(kCountdownKeyAt + 3000, "video table.vid") +
                             at(kCountdownKeyAt + 3100, "key x") + "end 15000\n";
  // The reference is the plain CR LF file, recorded once; both unusual files must produce the same
  // screen.
  const auto reference = play::gameDirectory("kept_view_reference");
  play::writeFile(reference / "PELKAR.HSC", plain);
  runOk(reference, script);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto dir = play::gameDirectory(std::string("kept_view_") + c.name);
    play::writeFile(dir / "PELKAR.HSC", c.file);
    runOk(dir, script);
    EXPECT_TRUE(play::readFile(dir / "table.vid") == play::readFile(reference / "table.vid"));
  }
}

// The two-pipe result goes on top of scores 150 down to 110, and E,110 drops out. The rewritten
// file ends each line with CR LF.
TEST(CompleteScoreFile, AnEntryIntoALineFeedFileIsWrittenWithCarriageReturns) {
  const auto dir = play::gameDirectory("kept_line_feeds_entry");
  play::writeFile(dir / "PELKAR.HSC",
                  lineFeedsOnly("A,150,5", "B,140,4", "C,130,3", "D,120,2", "E,110,1"));
  runOk(dir,
        kTwoPipeGame + at(kEntryAt, "type new") + "end " + std::to_string(kEntryAt + 3000) + "\n");
  EXPECT_EQ(play::readFile(dir / "PELKAR.HSC"),
            fiveLines("NEW," + std::to_string(kTwoPipeScore) + ",1", "A,150,5", "B,140,4",
                      "C,130,3", "D,120,2"));
}

// Makes the directory refuse new files, also to a superuser; false when it
// cannot be done here.
bool writeProtect(const std::filesystem::path& dir) {
  ::chmod(dir.c_str(), 0555);
  // chmod alone stops an ordinary user; a probe file tells whether it worked, since a failed write
  // only shows as the probe's absence.
  const auto probe = dir / "probe";
  play::writeFile(probe, "x");
  // If the probe was written, the process ignores permission bits, as a superuser does, so the
  // immutable attribute is tried next.
  if (!std::filesystem::exists(probe)) return true;
  std::filesystem::remove(probe);
  const std::string command = "chattr +i '" + dir.string() + "' 2>/dev/null";
  // chattr fails where the tool, the right or the file system's support is missing; its messages
  // are discarded.
  if (std::system(command.c_str()) != 0) return false;
  play::writeFile(probe, "x");
  return !std::filesystem::exists(probe);
}

// The immutable attribute is cleared first, because while it is set even a superuser cannot change
// the directory's mode. Its status is ignored, since the attribute may never have been set.
void unprotect(const std::filesystem::path& dir) {
  const std::string command = "chattr -i '" + dir.string() + "' 2>/dev/null";
  [[maybe_unused]] const int ignored = std::system(command.c_str());
  ::chmod(dir.c_str(), 0755);
}

// The script is written before protecting the directory, since afterwards no new file can be made
// in it.
TEST(ScoreFileWrite, ARefusedWriteEndsWithAnErrorAndKeepsTheOldTable) {
  const auto dir = play::gameDirectory("write_refused");
  const std::string table = fiveLines(kA, kB, kC, kD, "EE,100,1");
  play::writeFile(dir / "PELKAR.HSC", table);
  play::writeFile(dir / "play.script", kTwoPipeGame + at(kEntryAt, "type abc") + "end 50000\n");
  // Protection is undone before skipping, so the directory is left writable for later runs.
  if (!writeProtect(dir)) {
    unprotect(dir);
    GTEST_SKIP() << "this directory cannot be made read-only here";
  }
  // The binary is run through the shell so its exit status and error output can be checked. The
  // errors go to a file beside the directory, not in it.
  const std::string command =
      host::joined({"'", PELKARONDE_BINARY_DIR, "/pelkaronde-script' --user-dir '", dir.string(),
                    "' --data-dir '", dir.string(), "' '", (dir / "play.script").string(),
                    "' > /dev/null 2> '", (dir.parent_path() / "write_refused.err").string(), "'"});
  const int status = std::system(command.c_str());
  // Protection is undone right after the run, before the checks, so the directory does not stay
  // read-only whatever they find.
  unprotect(dir);
  EXPECT_NE(status, 0);
  EXPECT_NE(play::readFile(dir.parent_path() / "write_refused.err").find("Path/File access error"),
            std::string::npos);
  EXPECT_EQ(play::readFile(dir / "PELKAR.HSC"), table);
  // No file whose name holds .new may remain beside the table after the refused write.
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    EXPECT_EQ(entry.path().filename().string().find(".new"), std::string::npos) << entry.path();
  }
}

}  // namespace
