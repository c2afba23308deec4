// The hall through faults, nothing it answered as taken lost: PostgreSQL
// stopped for ten seconds under load, and a server killed in the middle
// of requests. (A verifier killed mid-game: many_halls_test; a store
// locked or full: server_test.)
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "hall/digest.hpp"
#include "hall/running_hall.hpp"

namespace hall {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using namespace std::chrono_literals;

// A game of its own for each number: the low game, told apart by a comment.
std::string numbered(int n) {
  return lowGame() + "# fault " + std::to_string(n) + "\n";
}

// Sends numbered games, one after the other, to the halls in turn, and
// keeps every answer, until stopped.
class Load {
 public:
  explicit Load(std::vector<const RunningHall*> halls) : halls_(std::move(halls)) {
    thread_ = std::thread([this] {
      for (int n = 0; !stop_; ++n) {
        const auto r = halls_[static_cast<std::size_t>(n) % halls_.size()]->send(numbered(n));
        std::lock_guard lock(mutex_);
        if (!r) {
          ++unanswered_;
        } else if (r->status == 202) {
          taken_.push_back(idOf(r));
        } else if (r->status == 503) {
          ++away_;
          if (r->get_header_value("Retry-After").empty())
            wrong_.push_back("503 without Retry-After");
        } else {
          wrong_.push_back(std::to_string(r->status) + " " + r->body);
        }
        std::this_thread::sleep_for(5ms);
      }
    });
  }
  ~Load() { finish(); }
  void finish() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  // Waits until `more` further games are taken; false if none came.
  bool awaitTaken(std::size_t more) {
    const std::size_t goal = taken().size() + more;
    const auto until = std::chrono::steady_clock::now() + kPatience;
    while (taken().size() < goal && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(10ms);
    }
    return taken().size() >= goal;
  }
  std::vector<std::string> taken() {
    std::lock_guard lock(mutex_);
    return taken_;
  }
  int away() {
    std::lock_guard lock(mutex_);
    return away_;
  }
  int unanswered() {
    std::lock_guard lock(mutex_);
    return unanswered_;
  }
  std::vector<std::string> wrong() {
    std::lock_guard lock(mutex_);
    return wrong_;
  }

 private:
  std::vector<const RunningHall*> halls_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<std::string> taken_, wrong_;
  int away_ = 0, unanswered_ = 0;
  std::thread thread_;
};

// Every game taken has its verdict: the first of them on the board, the
// others the same game as one on it.
void expectVerdicts(const RunningHall& hall, const std::vector<std::string>& taken) {
  for (const std::string& id : taken) {
    const Json v = hall.verdict(id);
    EXPECT_TRUE(v.value("state", "") == "board" ||
                v.value("reason", "").starts_with("it is the same game as "))
        << id << " " << v.dump();
  }
}

TEST(HallFaults, PostgresAwayForTenSecondsUnderLoadLosesNoGameTaken) {
  LocalPostgres postgres;
  if (!postgres.missing().empty()) GTEST_SKIP() << postgres.missing();
  const Scratch scratch("postgres-away");
  const fs::path& dir = scratch.dir;
  const std::string where = postgres.database("hall");
  const RunningHall first(dir, with({"--verifiers", "0"}, kOpenDoors), {}, where);
  const RunningHall second(dir, with({"--verifiers", "1"}, kOpenDoors), {}, where);
  ASSERT_NE(first.port, 0);
  ASSERT_NE(second.port, 0);
  RunningVerifier verifier(dir, where, {"--workers", "2"});
  Load load({&first, &second});
  ASSERT_TRUE(load.awaitTaken(20));

  ASSERT_TRUE(postgres.stop());
  const std::size_t before = load.taken().size();
  const auto back = std::chrono::steady_clock::now() + 10s;
  // Away: each server says so, with when to ask again, and the board is
  // served as it was.
  int awayHealth = 0;
  while (std::chrono::steady_clock::now() < back) {
    for (const RunningHall* h : {&first, &second}) {
      const auto health = h->client().Get("/healthz");
      awayHealth +=
          health && health->status == 503 && !health->get_header_value("Retry-After").empty();
      const auto board = h->client().Get("/api/board");
      EXPECT_TRUE(board && board->status == 200);
    }
    std::this_thread::sleep_for(100ms);
  }
  EXPECT_GT(load.away(), 0);
  EXPECT_GT(awayHealth, 0);
  ASSERT_TRUE(postgres.start());
  // Back: both go on by themselves.
  ASSERT_TRUE(load.awaitTaken(20));
  load.finish();
  EXPECT_GT(load.taken().size(), before);
  EXPECT_EQ(load.wrong(), std::vector<std::string>());
  EXPECT_EQ(load.unanswered(), 0);
  expectVerdicts(first, load.taken());
  for (const RunningHall* h : {&first, &second}) {
    EXPECT_EQ(h->client().Get("/healthz")->status, 200);
    EXPECT_EQ(h->ask("/api/board").value("total", 0LL), 1);
  }
}

// A connection that sends a head and half a body, and waits.
int halfSent(int port, const std::string& body) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  const std::string head =
      "POST /api/games HTTP/1.1\r\nHost: x\r\nContent-Length: " + std::to_string(body.size()) +
      "\r\n\r\n" + body.substr(0, body.size() / 2);
  EXPECT_EQ(::send(fd, head.data(), head.size(), 0), static_cast<ssize_t>(head.size()));
  return fd;
}

TEST_P(HallOn, AServerKilledMidRequestLosesNoGameItTook) {
  const Scratch scratch("killed-server");
  const fs::path& dir = scratch.dir;
  const std::string where = store(dir);
  const std::string cut = kept("levels-ten.play");
  std::vector<std::string> taken;
  {
    // The game it was verifying is verified again once its lease is over.
    RunningHall hall(dir, with({"--verifiers", "1", "--lease-seconds", "3"}, kOpenDoors), {},
                     where);
    ASSERT_NE(hall.port, 0);
    Load load({&hall});
    ASSERT_TRUE(load.awaitTaken(30));
    const int half = halfSent(hall.port, cut);
    EXPECT_TRUE(WIFSIGNALED(hall.stop(SIGKILL)));
    ::close(half);
    load.finish();
    taken = load.taken();
    EXPECT_EQ(load.wrong(), std::vector<std::string>());
  }
  RunningHall hall(dir, {}, {}, where);
  ASSERT_NE(hall.port, 0);
  EXPECT_EQ(hall.client().Get("/healthz")->status, 200);
  expectVerdicts(hall, taken);
  EXPECT_EQ(hall.ask("/api/board").value("total", 0LL), 1);
  // The game whose sending was cut short was never taken.
  EXPECT_EQ(hall.client().Get("/api/games/" + sha256Hex(cut).substr(0, 16))->status, 404);
  // And the hall takes games as before.
  EXPECT_EQ(hall.verdict(idOf(hall.send(cut))).value("score", 0LL), 4293);
}

}  // namespace
}  // namespace hall
