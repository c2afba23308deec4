// pelkaronde-hall: the hall of fame, where no score stands unless its game
// replays to it. `serve` runs the server, `verify` verifies the games of a
// store apart from any server, `send` sends a game to one, and `judge` is
// the verifiers' own child that plays a game again.
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>

#include <atomic>
#include <charconv>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "hall/judge_process.hpp"
#include "hall/send.hpp"
#include "hall/server.hpp"
#include "hall/verifier.hpp"
#include "host/kit/game_folders.hpp"
#include "host/pc/shown_text.hpp"

namespace fs = std::filesystem;

namespace {

// Printed only for --help or -h as the first argument; usage errors point to it instead of
// printing it.
constexpr const char* kUsage =
    "usage: pelkaronde-hall serve [OPTION]...\n"
    "       pelkaronde-hall verify --db FILE|URL [--workers N] [OPTION]...\n"
    "       pelkaronde-hall send [--name NAME] URL FILE\n"
    "Keeps a hall of fame of PELKARONDE games: it takes recordings of games, plays\n"
    "each again and ranks only the score the game reached.\n"
    "\n"
    "serve: serves the hall over HTTP: the board at /, the API at /api/, the\n"
    "game's page at /play/ and each game's film at /g/ID.\n"
    "  --db FILE|URL             the store: a SQLite file (default: hall.sqlite\n"
    "                            in the player's data folder), or a PostgreSQL\n"
    "                            database (postgresql://USER@HOST/DB, or with\n"
    "                            ?host=/socket/folder) that any number of servers\n"
    "                            and verifiers share\n"
    "  --listen ADDR:PORT        where to listen (default 127.0.0.1:8080; port 0:\n"
    "                            any free port, told on the first line)\n"
    "  --site DIR                the game's page to serve at /play/ (default: the\n"
    "                            installed or built page)\n"
    "  --verifiers N             games verified at once (default: the processors;\n"
    "                            0: none, `verify` processes verify them)\n"
    "  --lease-seconds N         how long a game claimed for verifying is held\n"
    "                            before another verifier may take it, renewed\n"
    "                            while its verifier runs (default 30)\n"
    "  --sends-per-minute N      each address's sends a minute (default 30)\n"
    "  --sends-at-once N         and how many at once (default 10)\n"
    "  --queue-share N           each address's games waiting at most (default 20)\n"
    "  --most-bytes N            the largest recording taken (default 4194304)\n"
    "  --cpu-seconds N           processor time a replay may take (default 10)\n"
    "  --memory-bytes N          memory a replay may take (default 1073741824)\n"
    "  --wall-seconds N          time a replay may take (default 60)\n"
    "  --request-seconds N       time to send a whole request (default 20)\n"
    "  --connections-per-address N  connections open at once (default 8)\n"
    "  --judge PROGRAM           the program that replays a game (default: this\n"
    "                            one); it is run as this one is, with `judge` and\n"
    "                            the limits, the game on its standard input: a\n"
    "                            sandbox's wrapper, say\n"
    "\n"
    "verify: verifies the games of the store (--db, which must be named), N at\n"
    "once (--workers, default: the processors), until stopped; any number of\n"
    "them may verify one store, from any machine that reaches it. It takes\n"
    "--lease-seconds, --judge and the limits of a replay as serve does.\n"
    "\n"
    "send: sends the recording FILE (either form, or a link to one) to the hall at\n"
    "URL (http://host:port) and tells what became of it. NAME is the name shown\n"
    "when the game asked for no initials.\n";

// Parses all of `text` as a base-10 integer within [least, most]. from_chars takes no leading
// space or '+', so "30x", " 30", "+30" and "" all give nullopt, as does "-1" when least is 0.
std::optional<long long> number(const std::string& text, long long least, long long most) {
  long long value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < least || value > most) {
    return std::nullopt;
  }
  return value;
}

// Exit status 2 marks a misuse of the command line, apart from 1 for a failure while running.
int usageError(const std::string& why) {
  std::cerr << "pelkaronde-hall: " << host::shownText(why) << "\n"
            << "Try 'pelkaronde-hall --help'.\n";
  return 2;
}

host::GameFolders folders(const char* argv0) {
  return host::chooseGameFolders(host::programFolder(argv0), PELKARONDE_DATA_FROM_PROGRAM,
                                 std::nullopt, std::nullopt,
                                 host::playerFolder("pelkaronde", host::processEnvironment));
}

// Where no data folder is set, the player folder stands in for it, both for the installed page and
// for the judge's data.
fs::path dataFolder(const host::GameFolders& f) {
  return f.data.empty() ? f.player : f.data;
}

// The page to serve: the installed one (beside the data), else the one
// built beside the build folder.
fs::path defaultSite(const host::GameFolders& f, const char* argv0) {
  std::error_code ec;
  // The first folder holding an index.html wins. An error from the check counts as no page, and
  // the empty path returned at the end means /play/ goes unserved.
  for (const fs::path& dir :
       {dataFolder(f) / "web", host::programFolder(argv0) / ".." / "build-web"}) {
    // weakly_canonical resolves the ".." of the build candidate, so the path printed at start is a
    // plain one.
    if (fs::is_regular_file(dir / "index.html", ec)) return fs::weakly_canonical(dir, ec);
  }
  return {};
}

// Reached as `pelkaronde-hall judge OPTION VALUE...`, the way the verifiers run their child.
int judgeCommand(int argc, char** argv) {
  hall::JudgeLimits limits;
  std::size_t mostBytes = 0;
  // Options come in pairs from argv[2], each value from 1 to 2^40, and a repeated option keeps its
  // last value.
  for (int i = 2; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    const auto value = number(argv[i + 1], 1, 1LL << 40);
    if (!value) return usageError("bad value for " + option);
    if (option == "--cpu-seconds")
      limits.cpuSeconds = static_cast<int>(*value);
    else if (option == "--memory-bytes")
      limits.memoryBytes = static_cast<std::size_t>(*value);
    else if (option == "--most-bytes")
      mostBytes = static_cast<std::size_t>(*value);
    else
      return usageError("unknown option " + option);
  }
  return hall::judgeHere(dataFolder(folders(argv[0])), limits, mostBytes);
}

// The options of serve (and of verify, which takes those of its verifiers
// only, --verifiers as --workers). An error to tell, or "".
std::string parseOptions(int argc, char** argv, bool verify, hall::HallSettings& s,
                         std::optional<std::string>& store, std::optional<fs::path>& site) {
  // Every option takes exactly one value, consumed by the ++i below, so `--db x --judge y` walks i
  // = 2, then 4. A repeated option keeps its last value.
  for (int i = 2; i < argc; ++i) {
    const std::string option = argv[i];
    if (i + 1 >= argc) return option + " needs a value";
    const std::string value = argv[++i];
    if (option == "--db") {
      store = value;
    } else if (option == "--judge") {
      s.program = value;
    } else if (option == "--site" && !verify) {
      site = value;
    } else if (option == "--listen" && !verify) {
      // The port comes after the last colon, so "[::1]:8080" splits to "[::1]" and 8080 before the
      // brackets come off. A leading colon, as in ":8080", leaves no host and is refused; port 0
      // is let through.
      const auto colon = value.rfind(':');
      const auto port =
          colon == std::string::npos ? std::nullopt : number(value.substr(colon + 1), 0, 65535);
      if (!port || colon == 0) return "--listen takes ADDR:PORT, not " + value;
      s.host = value.substr(0, colon);
      if (s.host.size() > 2 && s.host.front() == '[' && s.host.back() == ']') {
        s.host = s.host.substr(1, s.host.size() - 2);
      }
      s.port = static_cast<int>(*port);
    } else {
      // Rebuilt for each option: the numeric options with their ranges, whether verify takes them,
      // and a setter into the settings.
      struct Number {
        const char* name;
        bool ofVerify;  // an option of verify too
        long long least, most;
        std::function<void(long long)> set;
      };
      // --verifiers (serve, 0 allowed) and --workers (verify, at least 1) share this setter, so
      // both land in s.verifiers.
      const auto workers = [&](long long v) { s.verifiers = static_cast<int>(v); };
      const Number numbers[] = {
          {"--verifiers", false, 0, 64, workers},
          {"--workers", true, 1, 64, workers},
          {"--lease-seconds", true, 1, 3600,
           [&](long long v) { s.leaseSeconds = static_cast<int>(v); }},
          {"--sends-per-minute", false, 0, 1'000'000,
           [&](long long v) { s.sendsPerMinute = static_cast<int>(v); }},
          {"--sends-at-once", false, 1, 1'000'000,
           [&](long long v) { s.sendsAtOnce = static_cast<int>(v); }},
          {"--queue-share", false, 1, 1'000'000,
           [&](long long v) { s.queueShare = static_cast<int>(v); }},
          {"--most-bytes", false, 1024, 32LL << 20,
           [&](long long v) { s.mostBytes = static_cast<std::size_t>(v); }},
          {"--cpu-seconds", true, 1, 3600,
           [&](long long v) { s.limits.cpuSeconds = static_cast<int>(v); }},
          {"--memory-bytes", true, 64LL << 20, 1LL << 40,
           [&](long long v) { s.limits.memoryBytes = static_cast<std::size_t>(v); }},
          {"--request-seconds", false, 1, 3600,
           [&](long long v) { s.requestSeconds = static_cast<int>(v); }},
          {"--connections-per-address", false, 1, 1000,
           [&](long long v) { s.connectionsPerAddress = static_cast<int>(v); }},
          {"--wall-seconds", true, 1, 3600,
           [&](long long v) { s.limits.wallSeconds = static_cast<int>(v); }},
      };
      bool known = false;
      for (const Number& n : numbers) {
        // An option of the other command is skipped as if unknown: serve given --workers, or
        // verify given --queue-share, ends in "unknown option".
        if (option != n.name || (verify && !n.ofVerify) ||
            (!verify && std::string_view(n.name) == "--workers")) {
          continue;
        }
        known = true;
        const auto v = number(value, n.least, n.most);
        if (!v) {
          return option + " takes a number from " + std::to_string(n.least) + " to " +
                 std::to_string(n.most) + ", not " + value;
        }
        n.set(*v);
      }
      if (!known) return "unknown option " + option;
    }
  }
  // The empty string means every option parsed.
  return "";
}

// SIGINT and SIGTERM end the command, by a thread of its own that calls
// `stop`; a send cut short never ends it.
class Stopper {
 public:
  Stopper() {
    // The signals are blocked in the constructing thread, and threads made later inherit its mask,
    // so only the waiter's sigwait takes them; a Stopper has to be made before any other thread
    // starts. SIGPIPE is ignored so that a write to a peer that went away fails instead of ending
    // the process.
    sigemptyset(&stops_);
    sigaddset(&stops_, SIGINT);
    sigaddset(&stops_, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stops_, nullptr);
    ::signal(SIGPIPE, SIG_IGN);
  }
  void start(std::function<void()> stop) {
    waiter_ = std::thread([this, stop = std::move(stop)] {
      int got = 0;
      // Which signal came, left in `got`, does not matter: SIGINT and SIGTERM stop alike.
      sigwait(&stops_, &got);
      stop();
    });
  }
  // Waits for the stopping thread, woken if no signal came.
  void finish() {
    if (waiter_.joinable()) {
      // Both signals are blocked outside sigwait, so this SIGTERM wakes the waiter, which then
      // calls `stop` too. `stop` must therefore bear a call after the work has already ended.
      pthread_kill(waiter_.native_handle(), SIGTERM);
      waiter_.join();
    }
  }
  ~Stopper() { finish(); }

 private:
  sigset_t stops_;
  std::thread waiter_;
};

int verifyCommand(int argc, char** argv) {
  hall::HallSettings s;
  // The judge defaults to this very program beside argv[0], which answers to `judge`.
  s.program = fs::path(host::programFolder(argv[0])) / "pelkaronde-hall";
  // hardware_concurrency returns 0 when it cannot tell, hence at least one worker.
  s.verifiers = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  std::optional<std::string> store;
  std::optional<fs::path> site;
  const std::string wrong = parseOptions(argc, argv, true, s, store, site);
  if (!wrong.empty()) return usageError(wrong);
  if (!store) return usageError("verify needs the store to verify: name it with --db");
  Stopper stopper;
  try {
    std::string told;
    // Opening may report something worth saying without failing, through `told`; a failure throws
    // and ends the command with status 1.
    hall::Store opened(*store, told);
    if (!told.empty()) std::cerr << "pelkaronde-hall: " << host::shownText(told) << "\n";
    // Workers call both callbacks from their own threads, so the count is atomic and the log lines
    // take logMutex so they do not interleave.
    std::atomic<long long> written{0};
    std::mutex logMutex;
    hall::Verifiers verifiers(
        opened, hall::VerifierSettings{s.program, s.limits, s.verifiers, s.leaseSeconds},
        [&](const hall::Written&) { ++written; },
        [&](const std::string& what) {
          std::lock_guard lock(logMutex);
          std::cerr << "pelkaronde-hall: " << host::shownText(what) << std::endl;
        });
    std::mutex stopMutex;
    std::condition_variable stopWake;
    bool stopped = false;
    // The waiter only sets the flag and wakes the main thread; stopping the verifiers happens back
    // on the main thread.
    stopper.start([&] {
      std::lock_guard lock(stopMutex);
      stopped = true;
      stopWake.notify_all();
    });
    verifiers.start();
    std::cout << "pelkaronde-hall: verifying " << hall::shownWhere(*store) << " with "
              << s.verifiers << " workers" << std::endl;
    {
      std::unique_lock lock(stopMutex);
      // The predicate covers a signal that came before this wait began, and any spurious wakeup.
      stopWake.wait(lock, [&] { return stopped; });
    }
    verifiers.stop();
    std::cout << "pelkaronde-hall: " << written << " verdicts written" << std::endl;
  } catch (const std::exception& error) {
    std::cerr << "pelkaronde-hall: " << host::shownText(error.what()) << "\n";
    return 1;
  }
  return 0;
}

int serveCommand(int argc, char** argv) {
  const host::GameFolders f = folders(argv[0]);
  hall::HallSettings s;
  s.program = fs::path(host::programFolder(argv[0])) / "pelkaronde-hall";
  s.verifiers = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  std::optional<std::string> store;
  std::optional<fs::path> site;
  const std::string wrong = parseOptions(argc, argv, false, s, store, site);
  if (!wrong.empty()) return usageError(wrong);
  // Without --db, the store is hall.sqlite in the player folder, made here if missing. An error
  // making the folder is ignored at this point.
  if (store) {
    s.store = *store;
  } else {
    if (f.player.empty()) return usageError("no folder for the store: name one with --db");
    std::error_code ec;
    fs::create_directories(f.player, ec);
    if (f.makePlayer) ::chmod(f.player.c_str(), 0700);
    s.store = (f.player / "hall.sqlite").string();
  }
  s.site = site ? *site : defaultSite(f, argv[0]);
  std::error_code ec;
  // A page folder without index.html, given or found, is dropped with a warning rather than
  // refused, and the hall starts without /play/.
  if (!s.site.empty() && !fs::is_regular_file(s.site / "index.html", ec)) {
    std::cerr << "pelkaronde-hall: no page in " << host::shownText(s.site.string())
              << " (no index.html): /play/ is not served\n";
    s.site.clear();
  }

  Stopper stopper;
  try {
    hall::Hall hall(s, [](const std::string& told) {
      std::cerr << "pelkaronde-hall: " << host::shownText(told) << "\n";
    });
    // bind comes before the message because, with port 0, only bind knows the port taken, and the
    // usage promises it on the first line.
    const int port = hall.bind();
    // A host holding a colon is IPv6 and goes back into brackets for the URL.
    const std::string shownHost =
        s.host.find(':') != std::string::npos ? "[" + s.host + "]" : s.host;
    std::cout << "pelkaronde-hall: serving http://" << shownHost << ":" << port << "/ (store "
              << hall::shownWhere(s.store) << ", page "
              << (s.site.empty() ? std::string("none") : s.site.string()) << ")" << std::endl;
    // The waiter starts only after bind succeeded, so a failed bind throws with no stopping thread
    // running.
    stopper.start([&hall] { hall.stop(); });
    hall.serve();
    // finish runs while `hall` still lives, since the woken waiter calls hall.stop() on it; after
    // the try block `hall` would be gone.
    stopper.finish();
  } catch (const std::exception& error) {
    std::cerr << "pelkaronde-hall: " << host::shownText(error.what()) << "\n";
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // argv[1] names the command, and each command reads its options from argv[2] on; send is handed
  // just those.
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "--help" || command == "-h") {
    std::cout << kUsage;
    return 0;
  }
  if (command == "judge") return judgeCommand(argc, argv);
  if (command == "serve") return serveCommand(argc, argv);
  if (command == "verify") return verifyCommand(argc, argv);
  if (command == "send") return hall::sendCommand(argc - 2, argv + 2);
  // No command at all and an unknown command both exit with status 2.
  return usageError(command.empty() ? "say serve, verify or send" : "unknown command " + command);
}
