/*
 * Runs pelkaronde-hall as a child process for the hall's tests and talks to it over loopback HTTP.
 * HallProcess spawns the program with its standard output in a file of its own and its standard
 * error appended to stderr.txt, and awaitOutput polls that file for a line. RunningHall starts
 * `serve` on port 0, reads the port from its first line, then sends games and polls them for
 * verdicts. RunningVerifier starts `verify` and reads its count of verdicts from its output.
 * Scratch gives each test a folder, and HallOn chooses a SQLite file or a local PostgreSQL
 * database by the test's parameter.
 */
#include "hall/running_hall.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace hall {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using namespace std::chrono_literals;

namespace {
// A send cut short by the hall (too large) is an answer, not the test's end.
const auto kNoSigpipe = ::signal(SIGPIPE, SIG_IGN);
// Numbers the processes of this test run, so each HallProcess writes to an output file of its own:
// out-1.txt, out-2.txt and so on.
std::atomic<int> processes{0};
}  // namespace

// Reads the whole file in binary mode, so no line endings are changed.
std::string fileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::string kept(const std::string& name) {
  return fileBytes(fs::path(PELKARONDE_SOURCE_DIR) / "tests" / "recordings" / name);
}

const std::vector<std::string> kOpenDoors = {
    "--sends-per-minute", "1000000", "--sends-at-once",           "100000",
    "--queue-share",      "100000",  "--connections-per-address", "1000"};

std::vector<std::string> with(std::vector<std::string> options,
                              const std::vector<std::string>& more) {
  options.insert(options.end(), more.begin(), more.end());
  return options;
}

// Keeps the first 12 lines of the kept page-mouse.play and closes the text with an end line of its
// own.
std::string lowGame() {
  std::istringstream in(kept("page-mouse.play"));
  std::string text, line;
  // Stops at 12 lines or at the file's end, whichever comes first; getline drops each newline, so
  // it is put back.
  for (int n = 0; n < 12 && std::getline(in, line); ++n) text += line + "\n";
  return text + "end 150000\n";
}

Scratch::Scratch(const std::string& name)
    : dir(fs::temp_directory_path() / ("hall-server-" + std::to_string(::getpid()) + "-" + name)) {
  // A folder of the same name left from an earlier run is cleared before use.
  fs::remove_all(dir);
  fs::create_directories(dir / "site");
  std::ofstream(dir / "site" / "index.html") << "<!doctype html><title>the page</title>\n";
}

Scratch::~Scratch() {
  fs::remove_all(dir);
}

HallProcess::HallProcess(const fs::path& dir, std::vector<std::string> args,
                         const std::vector<std::string>& within)
    : out_(dir / ("out-" + std::to_string(++processes) + ".txt")) {
  args.insert(args.begin(), PELKARONDE_BINARY_DIR "/pelkaronde-hall");
  // The `within` words go before the program's path, so the hall runs under that command line.
  args.insert(args.begin(), within.begin(), within.end());
  std::vector<char*> argv;
  // posix_spawn takes mutable char pointers; they point into args, which lives past the call, and
  // the list must end with nullptr.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The output file is truncated for each process, while stderr.txt is appended to by every
  // process of the folder, so a failed test can print all of it.
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out_.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const std::string err = (dir / "stderr.txt").string();
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(),
                                   O_WRONLY | O_CREAT | O_APPEND, 0600);
  // A failed spawn fails the test but does not throw, so the constructor still returns.
  EXPECT_EQ(::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
}

int HallProcess::stop(int signal) {
  // A process already stopped, or never started, gets no signal and gives -1; pid_ is set to 0
  // afterwards, so the destructor's SIGTERM is skipped.
  if (pid_ <= 0) return -1;
  ::kill(pid_, signal);
  int status = 0;
  ::waitpid(pid_, &status, 0);
  pid_ = 0;
  return status;
}

std::string HallProcess::output() const {
  return fileBytes(out_);
}

// Polls the output file every 10 ms until `what` appears with a newline after it, so a line still
// being written does not count.
bool HallProcess::awaitOutput(const std::string& what) const {
  const auto until = std::chrono::steady_clock::now() + kPatience;
  while (std::chrono::steady_clock::now() < until) {
    const std::string out = output();
    const auto at = out.find(what);
    if (at != std::string::npos && out.find('\n', at) != std::string::npos) return true;
    // A child that has already exited makes the wait return false at once, instead of waiting out
    // kPatience.
    if (pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == pid_) return false;  // it ended
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

RunningHall::RunningHall(const fs::path& dir, std::vector<std::string> options,
                         std::vector<std::string> within, std::string where) {
  std::vector<std::string> args = {"serve",
                                   "--db",
                                   where.empty() ? (dir / "hall.sqlite").string() : where,
                                   "--listen",
                                   "127.0.0.1:0",
                                   "--site",
                                   (dir / "site").string()};
  args.insert(args.end(), options.begin(), options.end());
  process_ = std::make_unique<HallProcess>(dir, args, within);
  // Its first line tells the port.
  const bool told = process_->awaitOutput("http://127.0.0.1:");
  // The output is read again after the wait, so the port line is read whole.
  const std::string line = process_->output();
  const auto at = line.find("http://127.0.0.1:");
  EXPECT_TRUE(told) << line << fileBytes(dir / "stderr.txt");
  if (told && at != std::string::npos) port = std::stoi(line.substr(at + 17));
}

httplib::Client RunningHall::client() const {
  // Each call makes a new client on the hall's port, with a read timeout of 60 s.
  httplib::Client c("127.0.0.1", port);
  c.set_read_timeout(60s);
  return c;
}

httplib::Result RunningHall::send(const std::string& bytes, const std::string& query) const {
  return client().Post("/api/games" + query, bytes, "application/octet-stream");
}

// With no answer the result is a null JSON value; a body that is not JSON is parsed without
// throwing and gives a discarded value.
Json RunningHall::ask(const std::string& path) const {
  const auto r = client().Get(path);
  if (!r) return Json();
  return Json::parse(r->body, nullptr, false);
}

Json RunningHall::verdict(const std::string& id) const {
  // Asks every 10 ms until the state is board or refused, or until kPatience runs out; either way
  // the last state read is returned.
  const auto until = std::chrono::steady_clock::now() + kPatience;
  Json state;
  do {
    state = ask("/api/games/" + id);
    if (state.value("state", "") == "board" || state.value("state", "") == "refused") break;
    std::this_thread::sleep_for(10ms);
  } while (std::chrono::steady_clock::now() < until);
  return state;
}

RunningVerifier::RunningVerifier(const fs::path& dir, const std::string& where,
                                 std::vector<std::string> options)
    : process_(dir, [&] {
        std::vector<std::string> args = {"verify", "--db", where};
        args.insert(args.end(), options.begin(), options.end());
        return args;
      }()) {
  // Waits for the verifier's first line, so a test starts its work only once the verifier is
  // running.
  EXPECT_TRUE(process_.awaitOutput("pelkaronde-hall: verifying ")) << fileBytes(dir / "stderr.txt");
}

// Finds the last " verdicts written" in the output and reads the number between the space before
// it and that text; "... 7 verdicts written" gives 7.
long long RunningVerifier::written() const {
  const std::string out = process_.output();
  const auto end = out.rfind(" verdicts written");
  if (end == std::string::npos) return -1;
  const auto begin = out.rfind(' ', end - 1);
  return std::stoll(out.substr(begin + 1, end - begin - 1));
}

// Gives an empty string when there is no answer or the body is not a JSON object.
std::string idOf(const httplib::Result& r) {
  if (!r) return "";
  const Json j = Json::parse(r->body, nullptr, false);
  return j.is_object() ? j.value("id", "") : "";
}

void HallOn::SetUp() {
  // For PostgreSQL a local server is started; when it cannot be, the test is skipped with the
  // reason instead of failing.
  if (GetParam() == Backend::postgres) {
    postgres_ = std::make_unique<LocalPostgres>();
    if (!postgres_->missing().empty()) GTEST_SKIP() << postgres_->missing();
  }
}

std::string HallOn::store(const fs::path& dir) {
  // postgres_ is set only for the postgres parameter, so whether it is set decides the store.
  return postgres_ ? postgres_->database("hall") : (dir / "hall.sqlite").string();
}

}  // namespace hall
