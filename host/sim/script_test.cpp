#include "host/sim/script.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace host::sim {
namespace {

TEST(Script, ParsesCommandsAndRelativeTimes) {
  const auto s = parseScript(
      "# a comment\nstart 07:05:09.42\ndir game\nat 100 key #\nat +50 type hi  # two keys\n"
      "at +0 key f10\nat 300 key ctrl-c\nat 300 mouse 10 20\nat 400 click middle\n"
      "at 500 shot a.png\nend 600\n",
      "/scripts");
  EXPECT_EQ(s.start.hours, 7);
  EXPECT_EQ(s.start.hundredths, 42);
  EXPECT_EQ(s.directory, std::filesystem::path("/scripts/game"));
  ASSERT_EQ(s.actions.size(), 8u);
  EXPECT_EQ(s.actions[0].key, (Key{'#', 4}));
  EXPECT_EQ(s.actions[1].at, 150 * kMillisecond);
  EXPECT_EQ(s.actions[2].at, 210 * kMillisecond);  // typed keys are 60 ms apart
  EXPECT_EQ(s.actions[2].key, (Key{'i', 23}));
  EXPECT_EQ(s.actions[3].at, 150 * kMillisecond);  // +0 counts from the `at` line
  EXPECT_EQ(s.actions[3].key, (Key{0, 68}));
  EXPECT_EQ(s.actions[4].key, (Key{3, 46}));
  EXPECT_EQ(s.actions[6].button, 2);
  EXPECT_EQ(s.actions[7].file, std::filesystem::path("/scripts/a.png"));
  EXPECT_EQ(s.end, 600 * kMillisecond);
}

TEST(Script, RefusesWrongLines) {
  const char* wrong[] = {"at 100 key nosuchkey", "at 100 jump", "at 200 quit\nat 100 quit",
                         "start 7:00",           "at x quit",   "at 100 mouse 1",
                         "at 100 shot",          "fly 3",       "end 100\nat 200 quit",
                         "at 100 click left"};
  for (const char* text : wrong) {
    EXPECT_THROW(parseScript(text, "."), ScriptError) << text;
  }
}

std::string slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The runner gives byte-identical outputs for the same script.
TEST(Runner, SameScriptGivesIdenticalFiles) {
  const std::filesystem::path dir =
      std::filesystem::path(PELKARONDE_BINARY_DIR) / "test-output" / "runner";
  std::filesystem::create_directories(dir);
  {
    std::ofstream script(dir / "card.script");
    script << "at 1000 video card.vid\nat 1000 shot card.png\nat 1500 text card.txt\nend 2000\n";
  }
  std::string first[3];
  for (int run = 0; run < 2; ++run) {
    const std::string command = std::string(PELKARONDE_BINARY_DIR) + "/pelkaronde-script " +
                                (dir / "card.script").string() + " > " + (dir / "out.txt").string();
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(slurp(dir / "out.txt"), "ended: end at 2000 ms\n");
    const std::string files[3] = {slurp(dir / "card.vid"), slurp(dir / "card.png"),
                                  slurp(dir / "card.txt")};
    EXPECT_EQ(files[0].size(), 7u + 16384u);
    EXPECT_EQ(files[0].substr(0, 7), std::string("\xFD\x00\xB8\x00\x00\x00\x40", 7));
    EXPECT_EQ(files[2].size(), 4000u);
    EXPECT_GT(files[1].size(), 100u);
    for (int i = 0; i < 3; ++i) {
      if (run == 0) {
        first[i] = files[i];
      } else {
        EXPECT_EQ(first[i], files[i]) << i;
      }
      std::filesystem::remove(dir / (i == 0 ? "card.vid" : i == 1 ? "card.png" : "card.txt"));
    }
  }
}

TEST(Runner, ReportsScriptErrorsAndEnds) {
  const std::filesystem::path dir =
      std::filesystem::path(PELKARONDE_BINARY_DIR) / "test-output" / "runner";
  std::filesystem::create_directories(dir);
  {
    std::ofstream script(dir / "bad.script");
    script << "at 10 key nope\n";
  }
  const std::string command = std::string(PELKARONDE_BINARY_DIR) + "/pelkaronde-script " +
                              (dir / "bad.script").string() + " 2> " + (dir / "err.txt").string();
  EXPECT_NE(std::system(command.c_str()), 0);
  EXPECT_EQ(slurp(dir / "err.txt"), "script line 1: unknown key 'nope'\n");
}

}  // namespace
}  // namespace host::sim
