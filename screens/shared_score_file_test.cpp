// One table file shared by copies of the game running at once: a result is
// entered into the table as the file holds it when written, so no copy's
// result is lost to another's.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "host/pc/machine.hpp"
#include "screens/score_table.hpp"
#include "services/text_files.hpp"
#include "tests/support/screen_scripts.hpp"
#include "tests/support/simulate.hpp"

namespace {

using namespace screens_scripts;

// Another copy wrote the file between this copy's reading and its writing.
TEST(SharedScoreFile, ANewResultGoesIntoTheTableAsTheFileHoldsItNow) {
  const auto dir = play::gameDirectory("shared_merge");
  play::writeFile(dir / "PELKAR.HSC",
                  fiveLines("AAA,900,4", "BB,800,3", "C,700,2", kDefaultLine, kDefaultLine));
  const auto outcome = host::sim::simulate([&] {
    host::machine().gameDirectory = dir;
    screens::ScoreTable table;
    ASSERT_TRUE(screens::readScoreTable(table));
    play::writeFile(dir / "PELKAR.HSC",
                    fiveLines("AAA,900,4", "BB,800,3", "OTH,750,2", "C,700,2", kDefaultLine));
    screens::addScoreRecord({"NEW", "750", "3"}, table);
    EXPECT_EQ(table[3].initials, "NEW");
    EXPECT_EQ(table[4].initials, "OTH");
  });
  EXPECT_EQ(outcome.error, "");
  // A tie goes above the result already there, as for one copy alone.
  EXPECT_EQ(play::readFile(dir / "PELKAR.HSC"),
            fiveLines("AAA,900,4", "BB,800,3", "NEW,750,3", "OTH,750,2", "C,700,2"));
}

// Two copies qualify at once on one folder. Both have read the table before
// either writes: the directory's lock, held here, keeps them from writing
// until both have come that far.
TEST(SharedScoreFile, TwoCopiesQualifyingAtOnceBothKeepTheirResults) {
  const auto dir = play::gameDirectory("shared_two_copies");
  const std::string old = fiveLines("AAA,900,4", "BB,800,3", "C,700,2", kDefaultLine, kDefaultLine);
  play::writeFile(dir / "PELKAR.HSC", old);
  const std::string runner = std::string(PELKARONDE_BINARY_DIR) + "/pelkaronde-script";
  std::string command = "cd '" + dir.string() + "' && (";
  for (const char* copy : {"xxx", "yyy"}) {
    const std::string name = std::string(copy) + ".script";
    play::writeFile(dir / name, kTwoPipeGame + at(kEntryAt, std::string("type ") + copy) + "end " +
                                    std::to_string(kEntryAt + 3000) + "\n");
    command += "'" + runner + "' --user-dir . --data-dir . " + name + " > " + copy + ".out 2>&1 & ";
  }
  command += "wait)";

  const int lock = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(lock, 0);
  ASSERT_EQ(::flock(lock, LOCK_EX), 0);
  int status = -1;
  std::thread copies([&] { status = std::system(command.c_str()); });
  // Well within the time a writer waits for the lock.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  EXPECT_EQ(play::readFile(dir / "PELKAR.HSC"), old);
  ::close(lock);
  copies.join();
  EXPECT_EQ(status, 0) << play::readFile(dir / "xxx.out") << play::readFile(dir / "yyy.out");

  const std::string table = play::readFile(dir / "PELKAR.HSC");
  const std::string x = "XXX," + std::to_string(kTwoPipeScore) + ",1";
  const std::string y = "YYY," + std::to_string(kTwoPipeScore) + ",1";
  // The later writer's result stands above the earlier's equal one.
  EXPECT_TRUE(table == fiveLines("AAA,900,4", "BB,800,3", "C,700,2", x, y) ||
              table == fiveLines("AAA,900,4", "BB,800,3", "C,700,2", y, x))
      << table;
}

}  // namespace
