/*
 * Tests the text files through the simulation. Each test gets its own empty directory under the
 * build tree. The fixture writes raw bytes there and runs a body with that directory as the game
 * directory. It then checks the fields, lines and run-time errors the body sees and the files left
 * on disk. fieldsOf and linesOf read until atEndOfFile, so they also show where reading stops.
 */
#include "services/text_files.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <fstream>

#include "tests/support/simulate.hpp"

namespace services {
namespace {

namespace fs = std::filesystem;

class TextFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::path(PELKARONDE_BINARY_DIR) / "test-files" / "text_files" / test->name();
    // Cleared first, so files left by an earlier run of the same test cannot change the result.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }

  void put(const std::string& name, const std::string& bytes) {
    // Binary mode, so carriage returns, line feeds, zero bytes and byte 26 reach the file
    // unchanged.
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
  }

  std::string contents(const std::string& name) {
    std::ifstream in(dir_ / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  // Sorted, so comparisons do not depend on directory order; tests use it to show no second file
  // was left beside the one written.
  std::vector<std::string> filesThere() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  // Runs body in the simulation with the game directory here.
  host::sim::Outcome inGame(const std::function<void()>& body,
                            host::sim::BodyEnds expected = host::sim::BodyEnds::Returning) {
    const auto outcome = host::sim::simulate(
        [&] {
          host::machine().gameDirectory = dir_;
          body();
        },
        host::sim::kWholeDayScript, expected);
    return outcome;
  }
  // The same for a body that a run-time error means to stop.
  host::sim::Outcome stoppedInGame(const std::function<void()>& body) {
    return inGame(body, host::sim::BodyEnds::Stopped);
  }

  // The fields read from a file holding bytes, up to its end.
  std::vector<std::string> fieldsOf(const std::string& bytes) {
    put("FIELDS.TXT", bytes);
    std::vector<std::string> fields;
    EXPECT_EQ(inGame([&] {
                openFile("FIELDS.TXT", 1, kInputMode);
                while (!atEndOfFile(1)) fields.push_back(readField(1));
                closeFile(1);
              }).error,
              "");
    return fields;
  }

  std::vector<std::string> linesOf(const std::string& bytes,
                                   std::string (*reader)(int) = readLine) {
    put("LINES.TXT", bytes);
    std::vector<std::string> lines;
    EXPECT_EQ(inGame([&] {
                openFile("LINES.TXT", 1, kInputMode);
                while (!atEndOfFile(1)) lines.push_back(reader(1));
                closeFile(1);
              }).error,
              "");
    return lines;
  }

  fs::path dir_;
};

using Texts = std::vector<std::string>;

bool endedWith(const host::sim::Outcome& outcome, std::string_view message) {
  return outcome.error.rfind(std::string(message) + " in module PELKAR", 0) == 0;
}

TEST_F(TextFiles, PlainFields) {
  // The last field ends at the carriage return, and the line feed after it is taken with it, so no
  // empty fourth field appears.
  EXPECT_EQ(fieldsOf("---,0,-\r\n"), (Texts{"---", "0", "-"}));
  EXPECT_EQ(fieldsOf(" AB ,C"), (Texts{"AB", "C"}));
  EXPECT_EQ(fieldsOf("\t\tX  ,Y\t\r\n"), (Texts{"X", "Y\t"}));  // tabs go at the start only
  // The length 6 keeps the zero bytes in the string, and plainField drops them.
  EXPECT_EQ(fieldsOf(std::string("A\0B,\0C", 6)), (Texts{"AB", "C"}));
  EXPECT_EQ(fieldsOf("\r\nA\r\n"), (Texts{"", "A"}));  // an empty line is an empty field
  EXPECT_EQ(fieldsOf("A,,B"), (Texts{"A", "", "B"}));
  EXPECT_EQ(fieldsOf("A\rB"), (Texts{"A", "B"}));  // a carriage return alone ends the line too
}

TEST_F(TextFiles, LinesEndedByLineFeedsOnlyRunTogether) {
  // A line feed on its own does not end a plain field; it is skipped, so AB and CD join into one
  // field.
  EXPECT_EQ(fieldsOf("AB\nCD,E\n"), (Texts{"ABCD", "E"}));
  // The carriage return right after the lone line feed is taken with it.
  EXPECT_EQ(fieldsOf("AB\n\rCD\r\n"), (Texts{"ABCD"}));
  // readLine ends lines only at carriage returns, so the whole file is one line.
  EXPECT_EQ(linesOf("one\ntwo\nthree\n"), (Texts{"one\ntwo\nthree\n"}));
}

TEST_F(TextFiles, QuotedFields) {
  EXPECT_EQ(fieldsOf("\"A,B\""), (Texts{"A,B"}));
  // Inside quotes a carriage return and line feed are kept; after the closing quote, spaces are
  // skipped and the comma taken.
  EXPECT_EQ(fieldsOf("\"A\r\nB\"  ,C\r\nD"), (Texts{"A\r\nB", "C", "D"}));
  EXPECT_EQ(fieldsOf("  \" X \"\r\nY"), (Texts{" X ", "Y"}));
  // Anything else after the closing quote begins the next field.
  EXPECT_EQ(fieldsOf("\"AB\"  C,D"), (Texts{"AB", "C", "D"}));
  // With no closing quote, the field runs to the end of the file.
  EXPECT_EQ(fieldsOf("\"open to the end"), (Texts{"open to the end"}));
}

TEST_F(TextFiles, Lines) {
  // Lines keep quotes, commas and leading spaces; the last line needs no line end.
  EXPECT_EQ(linesOf("  \"quoted\", kept\r\n\r\nlast"), (Texts{"  \"quoted\", kept", "", "last"}));
  // Only a carriage return that does not follow a lone line feed ends a line.
  EXPECT_EQ(linesOf("A\n\rB\rC"), (Texts{"A\n\rB", "C"}));
  EXPECT_EQ(linesOf(std::string("A\0B\r\n", 5)), (Texts{"AB"}));
  EXPECT_EQ(linesOf("\r\n"), (Texts{""}));
}

TEST_F(TextFiles, LinesOfAnyEndTakeALineFeedAloneAsALineEnd) {
  EXPECT_EQ(linesOf("one\ntwo\r\nthree\rfour", readLineAnyEnd),
            (Texts{"one", "two", "three", "four"}));
  // The final line feed ends A and leaves the file at its end, so no fourth empty line is read.
  EXPECT_EQ(linesOf("\n\nA\n", readLineAnyEnd), (Texts{"", "", "A"}));
  // The bytes are A, 0, B, line feed, C, byte 26, line feed, D: the 0 is dropped and nothing after
  // byte 26 is read.
  EXPECT_EQ(linesOf(std::string("A\0B\nC\x1A\nD", 8), readLineAnyEnd), (Texts{"AB", "C"}));
}

TEST_F(TextFiles, AByte26EndsTheFileWhereItStands) {
  EXPECT_EQ(linesOf("AB\r\nCD\x1A"
                    "EF\r\nGH\r\n"),
            (Texts{"AB", "CD"}));
  EXPECT_EQ(fieldsOf("A,B\x1A,C"), (Texts{"A", "B"}));
  put("EMPTY.TXT",
      "\x1A"
      "text");
  // A file whose first byte is 26 is at its end at once, and reading a line from it stops the
  // program.
  EXPECT_TRUE(endedWith(stoppedInGame([] {
                          openFile("EMPTY.TXT", 1, kInputMode);
                          EXPECT_EQ(atEndOfFile(1), -1);
                          readLine(1);
                        }),
                        kInputPastEnd));
}

TEST_F(TextFiles, ReadingPastTheEndStopsTheProgram) {
  // The two trailing spaces keep atEndOfFile at 0, but readField skips them and then finds the
  // end.
  put("SHORT.TXT", "A,B\r\n  ");
  const auto fields = stoppedInGame([] {
    openFile("SHORT.TXT", 1, kInputMode);
    EXPECT_EQ(readField(1), "A");
    EXPECT_EQ(readField(1), "B");
    EXPECT_EQ(atEndOfFile(1), 0);  // two spaces remain
    readField(1);
  });
  EXPECT_TRUE(endedWith(fields, kInputPastEnd)) << fields.error;
  put("EMPTY.TXT", "");
  EXPECT_TRUE(endedWith(stoppedInGame([] {
                          openFile("EMPTY.TXT", 1, kInputMode);
                          readLine(1);
                        }),
                        kInputPastEnd));
}

TEST_F(TextFiles, OpeningFailures) {
  EXPECT_TRUE(
      endedWith(stoppedInGame([] { openFile("MISSING.TXT", 1, kInputMode); }), kFileNotFound));
  put("THERE.TXT", "x");
  EXPECT_TRUE(endedWith(stoppedInGame([] {
                          openFile("THERE.TXT", 1, kInputMode);
                          openFile("THERE.TXT", 1, kInputMode);
                        }),
                        kFileAlreadyOpen));
  // The game directory points at a folder that does not exist, so opening fails with path not
  // found.
  const auto elsewhere = host::sim::simulateUntilStopped([&] {
    host::machine().gameDirectory = dir_ / "missing";
    openFile("THERE.TXT", 1, kInputMode);
  });
  EXPECT_TRUE(endedWith(elsewhere, kPathNotFound)) << elsewhere.error;
  // A name leading out of the game directory is refused with an access error.
  EXPECT_TRUE(
      endedWith(stoppedInGame([] { openFile("../THERE.TXT", 1, kOutputMode); }), kAccessError));
}

TEST_F(TextFiles, AWrittenFileReadsBackAsWritten) {
  const std::string longField(10000, 'x');  // longer than any buffer
  const Texts records[] = {{"ABC", "1500", "3"}, {"???", "0", "1"}, {longField, "-", "99"}};
  // The long field passes 4096, the size at which writeText writes out what it holds and reads
  // fill their buffer, so both paths are used.
  EXPECT_EQ(inGame([&] {
              openFile("PELKAR.HSC", 1, kOutputMode);
              for (const auto& r : records) {
                writeText(1, r[0], false);
                writeText(1, ",", false);
                writeText(1, r[1], false);
                writeText(1, ",", false);
                writeText(1, r[2], true);
              }
              closeFile(1);
              openFile("PELKAR.HSC", 1, kInputMode);
              for (const auto& r : records) {
                EXPECT_EQ(readField(1), r[0]);
                EXPECT_EQ(readField(1), r[1]);
                EXPECT_EQ(readField(1), r[2]);
              }
              EXPECT_EQ(atEndOfFile(1), -1);
              closeFile(1);
            }).error,
            "");
  // The fields are written exactly as given, each record ended by a carriage return and line feed.
  EXPECT_EQ(contents("PELKAR.HSC"), "ABC,1500,3\r\n???,0,1\r\n" + longField + ",-,99\r\n");
}

TEST_F(TextFiles, WritingAgainLeavesOnlyTheNewBytes) {
  put("PELKAR.HSC", "one\r\ntwo\r\nthree\r\n");
  EXPECT_EQ(inGame([] {
              openFile("PELKAR.HSC", 1, kOutputMode);
              writeText(1, "new", true);
              closeFile(1);
            }).error,
            "");
  EXPECT_EQ(contents("PELKAR.HSC"), "new\r\n");
  EXPECT_EQ(filesThere(), Texts{"PELKAR.HSC"});
}

TEST_F(TextFiles, NamesMatchWhateverTheCaseOnDisk) {
  put("pelkar.hsc", "old,1,2\r\n");
  EXPECT_EQ(inGame([] {
              openFile("PELKAR.HSC", 1, kInputMode);
              EXPECT_EQ(readField(1), "old");
              closeFile(1);
              openFile("PELKAR.HSC", 1, kOutputMode);
              writeText(1, "new", true);
              closeFile(1);
            }).error,
            "");
  // The file keeps its lower-case name on disk, and no second file appears.
  EXPECT_EQ(filesThere(), Texts{"pelkar.hsc"});
  EXPECT_EQ(contents("pelkar.hsc"), "new\r\n");
}

TEST_F(TextFiles, ARunThatEndsBeforeTheCloseLeavesTheOldFileWhole) {
  put("PELKAR.HSC", "old\r\n");
  const auto outcome = stoppedInGame([] {
    openFile("PELKAR.HSC", 1, kOutputMode);
    writeText(1, std::string(20000, 'n'), true);  // some of it already written out
    readLine(1);                                  // a run-time error ends the program
  });
  EXPECT_TRUE(endedWith(outcome, kBadFileMode)) << outcome.error;
  // The run ends with the file still open, so it is dropped and the old bytes stay.
  EXPECT_EQ(contents("PELKAR.HSC"), "old\r\n");
  EXPECT_EQ(filesThere(), Texts{"PELKAR.HSC"});
}

// Files may grow to `bytes` at most while it lives.
class FileSizeLimit {
 public:
  // Saves the current limit and ignores SIGXFSZ, so that growing past the limit makes the write
  // fail instead of ending the process; then it lowers the soft limit to bytes.
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    previous_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  // Restores the limit first, then the signal handling that was in place.
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previous_);
  }

 private:
  rlimit saved_{};
  void (*previous_)(int) = nullptr;
};

TEST_F(TextFiles, AWriteThatFailsEndsTheProgramAndLeavesTheOldFileWhole) {
  put("PELKAR.HSC", "old\r\n");
  host::sim::Outcome atClose, midWrite;
  {
    const FileSizeLimit limit(100);
    atClose = stoppedInGame([] {
      openFile("PELKAR.HSC", 1, kOutputMode);
      // 202 bytes stay below 4096, so nothing is written until closeFile, where the 100-byte limit
      // makes the write fail.
      writeText(1, std::string(200, 'n'), true);  // held back until the close
      closeFile(1);
    });
    midWrite = stoppedInGame([] {
      openFile("PELKAR.HSC", 1, kOutputMode);
      // Each call adds 102 bytes, so the held bytes pass 4096 on the 41st call and writeText
      // writes them out, which the limit refuses.
      for (int i = 0; i < 100; ++i) writeText(1, std::string(100, 'n'), true);
      ADD_FAILURE() << "the writes went through";
    });
  }
  EXPECT_TRUE(endedWith(atClose, kDiskFull)) << atClose.error;
  EXPECT_TRUE(endedWith(midWrite, kDiskFull)) << midWrite.error;
  // The message names writeText as the place, so the failure came during a write, not at a close.
  EXPECT_NE(midWrite.error.find("writeText"), std::string::npos);
  EXPECT_EQ(contents("PELKAR.HSC"), "old\r\n");
  EXPECT_EQ(filesThere(), Texts{"PELKAR.HSC"});
}

TEST_F(TextFiles, FilesAreUsedOnlyInTheModeTheyWereOpenedIn) {
  put("IN.TXT", "x");
  EXPECT_TRUE(endedWith(stoppedInGame([] {
                          openFile("IN.TXT", 1, kInputMode);
                          writeText(1, "y", true);
                        }),
                        kBadFileMode));
  // Each run starts with no files open, so number 1 is unknown here.
  EXPECT_TRUE(endedWith(stoppedInGame([] { readLine(1); }), kBadFileNumber));
  EXPECT_EQ(inGame([] { closeFile(1); }).error, "");  // closing a closed file is no error
  EXPECT_EQ(contents("IN.TXT"), "x");
}

}  // namespace
}  // namespace services
