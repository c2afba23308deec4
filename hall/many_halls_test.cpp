// Many processes on one store: verifiers apart from the servers, on each
// back end, and two servers with three verifiers on one PostgreSQL giving
// each game one verdict and the board one SQLite hall gives.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "hall/database.hpp"
#include "hall/running_hall.hpp"

namespace hall {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using namespace std::chrono_literals;

// A verifier that says it has begun, then waits to be let go.
fs::path heldJudge(const fs::path& dir) {
  const fs::path judge = dir / "judge.sh";
  std::ofstream(judge) << "#!/bin/sh\ntouch '" << (dir / "begun").string() << "'\n"
                       << "while [ ! -e '" << (dir / "go").string() << "' ]; do sleep 0.02; done\n"
                       << "exec '" PELKARONDE_BINARY_DIR "/pelkaronde-hall' \"$@\"\n";
  fs::permissions(judge, fs::perms::owner_all);
  return judge;
}

bool awaitFile(const fs::path& file) {
  const auto until = std::chrono::steady_clock::now() + kPatience;
  while (!fs::exists(file) && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(5ms);
  }
  return fs::exists(file);
}

TEST_P(HallOn, AVerifierKilledMidGameLeavesItToAnotherWhenItsLeaseEnds) {
  const Scratch scratch("verifier-killed");
  const fs::path& dir = scratch.dir;
  const std::string where = store(dir);
  RunningHall hall(dir, {"--verifiers", "0"}, {}, where);
  ASSERT_NE(hall.port, 0);
  const std::string id = idOf(hall.send(kept("levels-ten.pkr")));
  ASSERT_FALSE(id.empty());
  {
    RunningVerifier dying(dir, where, {"--judge", heldJudge(dir).string(), "--lease-seconds", "2"});
    ASSERT_TRUE(awaitFile(dir / "begun"));
    EXPECT_EQ(hall.ask("/api/games/" + id).value("state", ""), "verifying");
    EXPECT_TRUE(WIFSIGNALED(dying.stop(SIGKILL)));
  }
  std::ofstream(dir / "go");  // its orphaned child finds no verifier to tell
  RunningVerifier other(dir, where, {"--workers", "2"});
  EXPECT_EQ(hall.verdict(id).value("score", 0LL), 4293);
  other.stop(SIGTERM);
  EXPECT_EQ(other.written(), 1);
  std::string told;
  const Rows tries = openDatabase(where, told)->query("SELECT attempts FROM games", {});
  ASSERT_EQ(tries.rows.size(), 1u);
  EXPECT_EQ(tries.integer(0, 0), 2);
  // The server verified nothing itself.
  EXPECT_NE(hall.client().Get("/metrics")->body.find("pelkaronde_hall_verifications_total 0\n"),
            std::string::npos);
}

// Games of the load: each kept game in its text form, told apart by a
// comment, so that most are the same game as another.
std::vector<std::string> loadGames(int count) {
  const std::vector<std::string> bases = {
      kept("levels-ten.play"),     kept("page-mouse.play"),       kept("window-end.play"),
      kept("controller-pad.play"), kept("levels-nine-long.play"), kept("resume-window.play"),
      kept("slow-window.play"),    kept("window-pointer.play"),   lowGame()};
  std::vector<std::string> games;
  for (int i = 0; i < count; ++i) {
    games.push_back(bases[static_cast<std::size_t>(i) % bases.size()] + "# " + std::to_string(i) +
                    "\n");
  }
  return games;
}

// The board as a player sees it: rank, score, level and name of each.
std::vector<std::string> shownBoard(const Json& board) {
  std::vector<std::string> rows;
  for (const Json& e : board["entries"]) {
    rows.push_back(std::to_string(e.value("rank", 0LL)) + " " +
                   std::to_string(e.value("score", 0LL)) + " " +
                   std::to_string(e.value("level", 0)) + " " + e.value("name", ""));
  }
  return rows;
}

TEST(HallMany, TwoServersAndThreeVerifiersGiveEachGameOneVerdictAndOneHallsBoard) {
  LocalPostgres postgres;
  if (!postgres.missing().empty()) GTEST_SKIP() << postgres.missing();
  const Scratch scratch("many");
  const fs::path& dir = scratch.dir;
  const std::string where = postgres.database("hall");
  constexpr int kGames = 180;
  constexpr int kSends = 2400;
  const std::vector<std::string> games = loadGames(kGames);

  const RunningHall first(dir, with({"--verifiers", "0"}, kOpenDoors), {}, where);
  const RunningHall second(dir, with({"--verifiers", "0"}, kOpenDoors), {}, where);
  ASSERT_NE(first.port, 0);
  ASSERT_NE(second.port, 0);
  const RunningHall* servers[] = {&first, &second};
  std::vector<std::unique_ptr<RunningVerifier>> verifiers;
  for (int i = 0; i < 3; ++i) {
    verifiers.push_back(
        std::make_unique<RunningVerifier>(dir, where, std::vector<std::string>{"--workers", "1"}));
  }
  // Each game sent again and again, to either server, from four senders.
  std::mutex mutex;
  std::map<int, std::string> ids;
  std::vector<std::string> wrong;
  std::vector<std::thread> senders;
  for (int t = 0; t < 4; ++t) {
    senders.emplace_back([&, t] {
      for (int k = t; k < kSends; k += 4) {
        const int game = k % kGames;
        const auto r = servers[k % 2]->send(games[static_cast<std::size_t>(game)], "?name=many");
        std::lock_guard lock(mutex);
        if (!r || (r->status != 202 && r->status != 200)) {
          wrong.push_back(r ? std::to_string(r->status) + " " + r->body : "no answer");
          continue;
        }
        const std::string id = idOf(r);
        if (ids.count(game) && ids[game] != id) wrong.push_back("two ids for a game");
        ids[game] = id;
      }
    });
  }
  for (auto& s : senders) s.join();
  EXPECT_EQ(wrong, std::vector<std::string>());
  ASSERT_EQ(ids.size(), static_cast<std::size_t>(kGames));
  int onBoard = 0;
  for (const auto& [game, id] : ids) {
    const Json v = servers[game % 2]->verdict(id);
    const std::string state = v.value("state", "");
    EXPECT_TRUE(state == "board" || v.value("reason", "").starts_with("it is the same game as "))
        << v.dump();
    onBoard += state == "board";
  }
  long long written = 0;
  for (auto& v : verifiers) {
    v->stop(SIGTERM);
    written += v->written();
  }
  EXPECT_EQ(written, kGames);  // one verdict each, whoever wrote it
  EXPECT_EQ(onBoard, 9);

  // Both servers give the same board, and each game's rank on it.
  const Json board = first.ask("/api/board?per=100");
  EXPECT_EQ(board, second.ask("/api/board?per=100"));
  for (const Json& e : board["entries"]) {
    for (const RunningHall* s : servers) {
      EXPECT_EQ(s->ask("/api/games/" + e.value("id", "")).value("rank", 0LL), e.value("rank", 0LL));
    }
  }

  // One hall on SQLite, given the same games.
  const Scratch alone("many-alone");
  const RunningHall sqlite(alone.dir, with({"--verifiers", "2"}, kOpenDoors));
  ASSERT_NE(sqlite.port, 0);
  std::vector<std::string> aloneIds;
  for (const std::string& g : games) aloneIds.push_back(idOf(sqlite.send(g, "?name=many")));
  for (const std::string& id : aloneIds) sqlite.verdict(id);
  const Json aloneBoard = sqlite.ask("/api/board?per=100");
  EXPECT_EQ(aloneBoard.value("total", 0LL), board.value("total", -1LL));
  EXPECT_EQ(shownBoard(aloneBoard), shownBoard(board));
  EXPECT_EQ(shownBoard(board).size(), 9u);
}

}  // namespace
}  // namespace hall
