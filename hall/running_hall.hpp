// For the hall's tests: pelkaronde-hall run for real, serving on loopback
// or verifying apart, on a store of the test's own (a SQLite file, or a
// database of a PostgreSQL server the test starts), and the kept games
// sent to it.
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "hall/local_postgres.hpp"

namespace hall {

// How long anything the hall does may take before a test gives up on it:
// long enough for a loaded machine, and never what a test checks.
constexpr auto kPatience = std::chrono::seconds(120);

std::string fileBytes(const std::filesystem::path& path);
// A recording kept in tests/recordings.
std::string kept(const std::string& name);
// A game that ends at level 1 below the table's least score: the game asks
// for no initials.
std::string lowGame();

// The per-address limits opened wide: a test's load all comes from one
// address of loopback.
extern const std::vector<std::string> kOpenDoors;
// `options` followed by `more`.
std::vector<std::string> with(std::vector<std::string> options,
                              const std::vector<std::string>& more);

// A folder of a test's own, with a page to serve, removed at its end.
struct Scratch {
  explicit Scratch(const std::string& name);
  ~Scratch();
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  const std::filesystem::path dir;
};

// pelkaronde-hall run with `args` (after the program), its standard error
// appended to stderr.txt in `dir` and its output in a file of its own there.
class HallProcess {
 public:
  HallProcess(const std::filesystem::path& dir, std::vector<std::string> args,
              const std::vector<std::string>& within = {});
  ~HallProcess() { stop(SIGTERM); }
  HallProcess(const HallProcess&) = delete;
  HallProcess& operator=(const HallProcess&) = delete;
  // Ends it, as a crash does with SIGKILL; its exit status.
  int stop(int signal);
  // Its output so far; waits (kPatience at most) for a line holding `what`.
  std::string output() const;
  bool awaitOutput(const std::string& what) const;

 private:
  std::filesystem::path out_;
  pid_t pid_ = 0;
};

// `pelkaronde-hall serve` on a free port of loopback.
class RunningHall {
 public:
  // `within`: a command line the hall is run by (its words before the
  // hall's). `where`: its store, else hall.sqlite in `dir`.
  RunningHall(const std::filesystem::path& dir, std::vector<std::string> options = {},
              std::vector<std::string> within = {}, std::string where = "");
  int stop(int signal) { return process_->stop(signal); }

  httplib::Client client() const;
  httplib::Result send(const std::string& bytes, const std::string& query = "") const;
  nlohmann::json ask(const std::string& path) const;
  // The game's state once it is verified.
  nlohmann::json verdict(const std::string& id) const;

  int port = 0;

 private:
  std::unique_ptr<HallProcess> process_;
};

// `pelkaronde-hall verify` on the store at `where`.
class RunningVerifier {
 public:
  RunningVerifier(const std::filesystem::path& dir, const std::string& where,
                  std::vector<std::string> options = {});
  int stop(int signal) { return process_.stop(signal); }
  // The verdicts it wrote, as it tells once stopped; -1 untold.
  long long written() const;

 private:
  HallProcess process_;
};

std::string idOf(const httplib::Result& r);

// The hall's back ends, each test of the API on each.
enum class Backend { sqlite, postgres };

class HallOn : public testing::TestWithParam<Backend> {
 protected:
  void SetUp() override;
  // The store of the test's halls: a file in `dir`, or a database of the
  // test's server.
  std::string store(const std::filesystem::path& dir);
  std::unique_ptr<LocalPostgres> postgres_;
};

}  // namespace hall
