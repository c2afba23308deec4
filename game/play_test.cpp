// Whole behaviours of the game, played on the real program through play
// scripts in the simulation.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "host/pc/joined.hpp"
#include "tests/support/play_script.hpp"
#include "tests/support/play_support.hpp"

namespace {

using playscript::Cell;
using playscript::cellLeft;
using playscript::cellTop;
using playscript::clickAt;
using playscript::Want;

// The instructions prompt is answered at once; the first level's play loop
// starts about 4.6 s into a run.
constexpr int kLevelLaidOut = 5000;

struct Sampled {
  std::filesystem::path dir;
  play::Run run;
  std::map<int, std::string> states;  // time -> state JSON
};

// Runs the script with `state` samples every stepMs from fromMs to toMs.
Sampled sample(const std::string& name, const std::string& script, int fromMs, int toMs, int stepMs,
               bool slow = false) {
  const auto dir = play::gameDirectory(name);
  if (slow) play::writeFile(dir / "PELKAR.SLW", "");
  std::multimap<int, std::string> lines;
  std::string body = script;
  std::string samples;
  for (int t = fromMs; t <= toMs; t += stepMs) {
    samples += "at " + std::to_string(t) + " state s" + std::to_string(t) + ".json\n";
  }
  // Script lines must keep time order: merge the samples into the clicks.
  std::vector<std::pair<int, std::string>> all;
  auto add = [&all](const std::string& text) {
    std::size_t start = 0;
    while (start < text.size()) {
      const auto end = text.find('\n', start);
      const std::string line = text.substr(start, end - start);
      start = end == std::string::npos ? text.size() : end + 1;
      if (line.rfind("at ", 0) == 0)
        all.emplace_back(std::stoi(line.substr(3)), line);
      else if (!line.empty())
        all.emplace_back(-1, line);
    }
  };
  add(body);
  add(samples);
  std::stable_sort(all.begin(), all.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::string merged;
  for (const auto& [t, line] : all) merged += line + "\n";
  merged += "end " + std::to_string(toMs + 1) + "\n";
  Sampled result;
  result.dir = dir;
  result.run = play::run(dir, merged);
  for (int t = fromMs; t <= toMs; t += stepMs) {
    result.states[t] = play::readFile(dir / host::joined({"s", std::to_string(t), ".json"}));
  }
  return result;
}

long long at(const Sampled& s, int t, const std::string& key) {
  return play::number(s.states.at(t), key);
}

// The first sample time at which the key reaches the value, or -1.
int firstTime(const Sampled& s, const std::string& key, long long value) {
  for (const auto& [t, json] : s.states) {
    if (!json.empty() && play::number(json, key) == value) return t;
  }
  return -1;
}

// Start 12:00:16: the start piece at (10, 4) opens left, and the queue deals
// 1, 1, 6, 2, 3, 5: a path left, then up through a cross to the top row.
const std::string kLongPathStart = "start 12:00:16.00\nat 0 key n\n";
const std::vector<Want> kLongPath = {
    {{9, 4}, playscript::kAcross},  {{8, 4}, playscript::kAcross}, {{7, 4}, playscript::kUpRight},
    {{7, 3}, playscript::kUpright}, {{7, 2}, playscript::kCross},  {{7, 1}, playscript::kDownLeft}};

std::string layLongPath(int fromMs = kLevelLaidOut + 500) {
  const auto plan = playscript::lay({0, 1, 1, 6, 2, 3, 5}, kLongPath, {}, fromMs);
  EXPECT_TRUE(plan.complete);
  return kLongPathStart + plan.script;
}

TEST(Countdown, NineteenBlocksOneASecondThenTheLiquid) {
  const auto s = sample("countdown", "at 0 key n\nat 26000 video bar.vid\n", 4000, 26000, 50);
  // Every block drains one second after the one before it.
  std::vector<int> drains;
  for (int fill = 6; fill <= 114; fill += 6) drains.push_back(firstTime(s, "barFill", fill));
  ASSERT_EQ(drains.size(), 19u);
  const int laidOut = firstTime(s, "flowState", 0);
  for (std::size_t i = 0; i < drains.size(); ++i) {
    ASSERT_GE(drains[i], 0) << "block " << i + 1;
    const int previous = i == 0 ? drains[0] - 1000 : drains[i - 1];
    EXPECT_NEAR(drains[i] - previous, 1000, 160) << "block " << i + 1;
  }
  EXPECT_EQ(at(s, drains[17] + 500, "flowState"), 0);  // 18 blocks are not enough
  EXPECT_EQ(at(s, drains[18], "flowState"), 1);
  const int flowing = firstTime(s, "flowState", 2);
  EXPECT_GT(flowing, 0);
  EXPECT_NEAR(flowing - laidOut, 19000, 1200);
  // The drained part of the bar is colour 2 from y = 65 down.
  EXPECT_EQ(at(s, 26000, "barFill"), 114);
  const std::string video = play::readFile(s.dir / "bar.vid");
  for (int y = 65; y < 65 + 114; ++y) {
    for (int x = 2; x <= 7; ++x) ASSERT_EQ(play::pixel(video, x, y), 2) << x << "," << y;
  }
}

TEST(Liquid, RunsAboutNinePixelsASecondAndHalfThatWhenSlow) {
  for (bool slow : {false, true}) {
    const auto s = sample(slow ? "pace-slow" : "pace", layLongPath(), 22000, 30000, 100, slow);
    const int flowing = firstTime(s, "flowState", 2);
    ASSERT_GT(flowing, 0);
    const int from = flowing + 500, to = flowing + 2500;
    ASSERT_EQ(at(s, to, "flowEnded"), 0);
    const long long pixels = (at(s, to, "score") - at(s, from, "score")) / 3;
    // A play-loop pass lasts two clock ticks: 18.2 passes in two seconds.
    if (slow) {
      EXPECT_NEAR(pixels, 9, 1);
    } else {
      EXPECT_NEAR(pixels, 18, 1);
    }
  }
}

TEST(Liquid, AClickAddsOneStep) {
  // Sound off, so that the refusal's beeps do not wait for the start tune.
  const std::string base = layLongPath() + "at 8000 key s\n";
  const auto quiet = sample("click-none", base, 24500, 26000, 500);
  const auto click = sample("click-start-cell", base + clickAt(25000, {10, 4}), 24500, 26000, 500);
  ASSERT_EQ(at(quiet, 24500, "flowState"), 2);
  EXPECT_EQ(at(quiet, 24500, "score"), at(click, 24500, "score"));
  EXPECT_EQ(at(click, 26000, "score") - at(quiet, 26000, "score"), 3);
  EXPECT_EQ(at(click, 26000, "queuePos"), 6);  // the click on the start cell placed nothing
}

TEST(Liquid, StraightPipeScoresThreeAPixelAndEndsAtAnEmptyCell) {
  // Only the first across piece: the liquid leaves it into an empty cell.
  const auto plan = playscript::lay({0, 1}, {{{9, 4}, playscript::kAcross}}, {}, 5500);
  const auto s = sample("straight", kLongPathStart + plan.script, 23000, 31000, 250);
  const int ended = firstTime(s, "flowEnded", 1);
  ASSERT_GT(ended, 0);
  const auto& json = s.states.at(ended);
  const int startX = cellLeft(10) + 11, startY = cellTop(4) + 9;
  // The dot's left pixel stops on the pipe's left edge.
  EXPECT_EQ(play::number(json, "flowX"), cellLeft(9));
  EXPECT_EQ(play::number(json, "flowY"), startY);
  EXPECT_EQ(play::number(json, "score"), 3 * (startX - cellLeft(9)));
  EXPECT_EQ(play::number(json, "levelPoints"), play::number(json, "score"));
  EXPECT_EQ(play::number(json, "crosses"), 0);
}

TEST(Liquid, SecondPassageThroughACrossScoresAHundred) {
  // Start 12:00:05: the start piece at (5, 5) opens right. A cross right of
  // it, then three bends lead the liquid round and up through the cross.
  const std::vector<Want> loop = {{{6, 5}, playscript::kCross},
                                  {{7, 5}, playscript::kDownLeft},
                                  {{7, 6}, playscript::kUpLeft},
                                  {{6, 6}, playscript::kUpRight}};
  const std::vector<long long> queue = {0, 5, 4, 2, 5, 5, 4, 3, 1, 2, 6, 7};
  std::vector<Cell> dumps;
  for (int col = 1; col <= 12; ++col) dumps.push_back({col, 8});
  const auto plan = playscript::lay(queue, loop, dumps, 5500);
  ASSERT_TRUE(plan.complete);
  const auto s = sample("cross", "start 12:00:05.00\nat 0 key n\nat 100 key s\n" + plan.script,
                        23000, 45000, 50);
  const int crossed = firstTime(s, "crosses", 1);
  ASSERT_GT(crossed, 0);
  const long long gained = at(s, crossed, "score") - at(s, crossed - 50, "score");
  EXPECT_TRUE(gained == 100 || gained == 103) << gained;
  EXPECT_EQ(at(s, crossed, "flowDir"), 1);  // upwards, through the cross's upright channel
  const int ended = firstTime(s, "flowEnded", 1);
  ASSERT_GT(ended, crossed);
  EXPECT_EQ(at(s, ended, "crosses"), 1);
  EXPECT_EQ(at(s, ended, "flowY"), cellTop(5));  // out of the cross's top into an empty cell
}

}  // namespace

namespace {

// The long path with sound off (S during the countdown) and more clicks.
std::string quietLongPath(const std::string& more) {
  return layLongPath() + "at 8000 key s\n" + more;
}

TEST(Placing, ReplacingALaidPipeCostsTwentyNineLiquidSteps) {
  // The seventh piece goes into a far cell; during the flow a click on it
  // blasts it: the click's own step and 29 more while the blast lasts.
  const auto s = sample("replace", quietLongPath(clickAt(9000, {1, 8}) + clickAt(25000, {1, 8})),
                        24000, 28000, 10);
  ASSERT_EQ(at(s, 25010, "flowState"), 2);
  ASSERT_EQ(at(s, 25010, "queuePos"), 7);
  const int replaced = firstTime(s, "queuePos", 8);
  ASSERT_GT(replaced, 25010);
  EXPECT_EQ(at(s, replaced, "flowEnded"), 0);
  const long long steps = (at(s, replaced, "score") - at(s, 25010, "score")) / 3;
  // A paced step may still come between the click and the pass that reads it.
  EXPECT_TRUE(steps == 30 || steps == 31) << steps;
}

TEST(Placing, ClicksOnTheStartCellAndOnWetPipesAreRefused) {
  // By 26 s the liquid is in the first pipe, left of the start piece.
  const auto s = sample("refusals", quietLongPath(clickAt(26000, {9, 4}) + clickAt(26500, {10, 4})),
                        25900, 27000, 100);
  ASSERT_EQ(at(s, 25900, "queuePos"), 6);
  EXPECT_EQ(at(s, 27000, "queuePos"), 6);
  // No blast: the liquid only made its paced steps and one per click.
  const long long steps = (at(s, 27000, "score") - at(s, 25900, "score")) / 3;
  EXPECT_LE(steps, 13);
}

TEST(LevelEnd, DryPipesCostSeventyFiveEachAndTheLevelIsPassed) {
  // The long path, and two pipes the liquid never reaches.
  const auto s = sample("dry", quietLongPath(clickAt(9000, {1, 8}) + clickAt(9400, {12, 8})), 30000,
                        60000, 100);
  const int next = firstTime(s, "level", 2);
  ASSERT_GT(next, 0);
  const int ended = firstTime(s, "flowEnded", 1);
  ASSERT_GT(ended, 0);
  const long long run = at(s, ended, "score");
  EXPECT_EQ(at(s, next, "score"), run - 150);
  // A new level: its points start again from 0, the countdown from the top.
  EXPECT_EQ(at(s, next + 3000, "levelPoints"), 0);
  EXPECT_EQ(at(s, next + 3000, "flowState"), 0);
  EXPECT_EQ(at(s, next + 3000, "score"), run - 150);
}

TEST(LevelEnd, ALevelWithTooFewPointsEndsTheGame) {
  const auto s = sample("lost", "at 0 key n\n", 20000, 40000, 250);
  const int ended = firstTime(s, "flowEnded", 1);
  ASSERT_GT(ended, 0);
  EXPECT_LT(at(s, ended, "levelPoints"), 210);
  // No next level: the game-over screens follow (and the play-again prompt
  // may set the level back to 0 for a new game).
  for (const auto& [t, json] : s.states) {
    if (!json.empty()) {
      EXPECT_NE(play::number(json, "level"), 2) << t;
    }
  }
}

TEST(Progression, APassedLevelLeadsToTheNextWithObstacles) {
  const auto dir = play::gameDirectory("next-level");
  const auto run =
      play::run(dir, quietLongPath("at 60000 state level2.json\nat 60000 video level2.vid\n"
                                   "end 60001\n"));
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  const std::string state = play::readFile(dir / "level2.json");
  const std::string video = play::readFile(dir / "level2.vid");
  ASSERT_EQ(play::number(state, "level"), 2);
  const int startCol = static_cast<int>(play::number(state, "startCol"));
  const int startRow = static_cast<int>(play::number(state, "startRow"));
  int obstacles = 0;
  for (int col = 1; col <= 12; ++col) {
    for (int row = 1; row <= 8; ++row) {
      if (play::pixel(video, cellLeft(col) + 1, cellTop(row) + 1) != 2) continue;
      ++obstacles;
      EXPECT_FALSE(std::abs(col - startCol) <= 1 && std::abs(row - startRow) <= 1)
          << "obstacle next to the start piece at " << col << "," << row;
    }
  }
  EXPECT_GE(obstacles, 1);
  EXPECT_LE(obstacles, 4);
  // The countdown bar is full again.
  EXPECT_EQ(play::pixel(video, 5, 170), play::pixel(play::readFile(dir / "PELKAR.SCR"), 5, 170));
}

TEST(BossKey, TheFakePromptLeavesTheCountdownWhereItWas) {
  const auto s =
      sample("boss", "at 0 key n\nat 8000 key b\nat 68000 key space\n", 7900, 71000, 100);
  EXPECT_EQ(at(s, 30000, "mode"), 0);
  EXPECT_EQ(at(s, 30000, "barFill"), at(s, 8100, "barFill"));
  const long long before = at(s, 8100, "barFill");
  EXPECT_EQ(at(s, 68100, "mode"), 1);
  EXPECT_LE(at(s, 68300, "barFill") - before, 6);  // at most the block that was due anyway
  EXPECT_NEAR(at(s, 71000, "barFill") - before, 18, 6);
}

}  // namespace
