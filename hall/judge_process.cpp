/*
 * Judges a game recording in a child process and carries the verdict back to the server as one
 * line of JSON. judgeApart puts the recording in a memory file and spawns the program with `judge`
 * and its limits as arguments. It reads the child's standard output through a pipe until the pipe
 * closes or the wall-clock deadline passes, then reaps the child and turns how it ended into a
 * Judgement, a refusal or a JudgeUnavailable. judgeHere is the child's side: it limits itself,
 * reads standard input, judges, and prints what judgementLine makes, which judgementFromLine reads
 * back. Exit status 2 from the child means it could not limit itself or read its input.
 */
#include "hall/judge_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <iostream>
#include <nlohmann/json.hpp>

#include "hall/digest.hpp"
#include "hall/verdict.hpp"

// The spawned child gets the server's own environment.
extern char** environ;

namespace hall {
namespace {

// The most a verdict line may hold: a refusal is one line of a few hundred
// bytes.
constexpr std::size_t kMostVerdictBytes = 64 << 10;

// A sanitizer's build holds terabytes of address space for its shadow
// memory: there the limit is the processor time's alone.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kLimitsAddressSpace = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || \
    __has_feature(memory_sanitizer)
constexpr bool kLimitsAddressSpace = false;
#else
constexpr bool kLimitsAddressSpace = true;
#endif
#else
constexpr bool kLimitsAddressSpace = true;
#endif

// Owns one descriptor and closes it on reset or destruction; it cannot be copied, so each
// descriptor is closed once.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { reset(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  void reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_;
};

// Writes every byte, resuming after partial writes and interrupted calls; false on any other error
// or on a write of nothing.
bool writeAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// A Judgement with only its refusal set here.
Judgement refusedFor(std::string why) {
  Judgement j;
  j.refusal = std::move(why);
  return j;
}

// The signals that stop a process from outside, never by its own doing.
bool stoppedFromOutside(int signal) {
  return signal == SIGTERM || signal == SIGINT || signal == SIGHUP || signal == SIGQUIT;
}

}  // namespace

// One JSON object holding the six fields judgementFromLine reads back, ended by a newline.
std::string judgementLine(const Judgement& j) {
  nlohmann::json line = {{"taken", j.taken}, {"refusal", j.refusal},   {"score", j.score},
                         {"level", j.level}, {"initials", j.initials}, {"game", j.game}};
  // Replaced, never thrown on: a refusal quotes what the recording held.
  return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

// Parsing without exceptions gives a non-object for bad text, and a missing key or a value of the
// wrong type throws inside the try; both end as the same refusal.
Judgement judgementFromLine(const std::string& line) {
  const auto json = nlohmann::json::parse(line, nullptr, false);
  if (!json.is_object()) return refusedFor("its replay failed: no verdict came from it");
  try {
    Judgement j;
    j.taken = json.at("taken").get<bool>();
    j.refusal = json.at("refusal").get<std::string>();
    j.score = json.at("score").get<long long>();
    j.level = json.at("level").get<int>();
    j.initials = json.at("initials").get<std::string>();
    j.game = json.at("game").get<std::string>();
    return j;
  } catch (const nlohmann::json::exception&) {
    return refusedFor("its replay failed: no verdict came from it");
  }
}

int judgeHere(const std::filesystem::path& dataFolder, const JudgeLimits& limits,
              std::size_t mostBytes) {
  // Dies with the server, and never past its limits. A terminal's
  // interrupt and quit keys are the server's to take: it lets the replays
  // it runs end.
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  ::signal(SIGINT, SIG_IGN);
  ::signal(SIGQUIT, SIG_IGN);
  // The soft limit at cpuSeconds brings SIGXCPU, and the hard one a second later brings SIGKILL;
  // judgeApart reads either as too much processor time. With cpuSeconds 10, SIGXCPU comes at 10 s
  // and SIGKILL at 11 s.
  const rlimit cpu{static_cast<rlim_t>(limits.cpuSeconds),
                   static_cast<rlim_t>(limits.cpuSeconds) + 1};
  const rlimit memory{limits.memoryBytes, limits.memoryBytes};
  const rlimit noCore{0, 0};
  // The address-space limit is set only where kLimitsAddressSpace holds, and a core limit of 0
  // means no core files are written.
  if (::setrlimit(RLIMIT_CPU, &cpu) != 0 ||
      (kLimitsAddressSpace && ::setrlimit(RLIMIT_AS, &memory) != 0) ||
      ::setrlimit(RLIMIT_CORE, &noCore) != 0) {
    std::cerr << "pelkaronde-hall judge: cannot limit itself: " << std::strerror(errno) << "\n";
    // judgeApart throws JudgeUnavailable on status 2 rather than refusing the game.
    return 2;
  }
  std::string bytes;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return 2;
    if (n == 0) break;
    // Refuses before appending past mostBytes, and exits 0 so the refusal counts as a verdict.
    // judgeApart passes the recording's own size, so a recording of exactly that size is read
    // whole: 100 bytes against 100 passes.
    if (bytes.size() + static_cast<std::size_t>(n) > mostBytes) {
      std::cout << judgementLine(
          refusedFor("it is larger than the hall takes (" + std::to_string(mostBytes) + " bytes)"));
      return 0;
    }
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  const Verdict verdict = judge(bytes, dataFolder);
  Judgement j;
  j.taken = verdict.taken;
  j.refusal = verdict.refusal;
  j.score = verdict.score;
  j.level = verdict.level;
  j.initials = verdict.initials;
  // The game's digest is given only for a taken game; otherwise game is left unset here.
  if (verdict.taken) j.game = sha256Hex(verdict.game);
  std::cout << judgementLine(j) << std::flush;
  return 0;
}

JudgeRun judgeApart(const std::filesystem::path& program, const std::string& bytes,
                    const JudgeLimits& limits) {
  // The recording in a file of memory, as the child's standard input.
  Fd input(::memfd_create("pelkaronde-hall-game", MFD_CLOEXEC));
  if (input.get() < 0 || !writeAll(input.get(), bytes.data(), bytes.size()) ||
      ::lseek(input.get(), 0, SEEK_SET) != 0) {
    throw JudgeUnavailable(std::string("no memory file for the game: ") + std::strerror(errno));
  }
  int pipeFds[2];
  // Both ends close on exec; the child gets the write end only through the dup2 onto standard
  // output.
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
    throw JudgeUnavailable(std::string("no pipe: ") + std::strerror(errno));
  }
  Fd out(pipeFds[0]);
  Fd outChild(pipeFds[1]);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input.get(), STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, outChild.get(), STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  // Nothing of the server's (its sockets, its store) reaches the child.
  posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
  const std::string cpu = std::to_string(limits.cpuSeconds);
  const std::string memory = std::to_string(limits.memoryBytes);
  // The child's byte limit is exactly this recording's size.
  const std::string most = std::to_string(bytes.size());
  const std::string path = program.string();
  char* argv[] = {const_cast<char*>(path.c_str()),
                  const_cast<char*>("judge"),
                  const_cast<char*>("--cpu-seconds"),
                  const_cast<char*>(cpu.c_str()),
                  const_cast<char*>("--memory-bytes"),
                  const_cast<char*>(memory.c_str()),
                  const_cast<char*>("--most-bytes"),
                  const_cast<char*>(most.c_str()),
                  nullptr};
  // The child starts with no signal blocked or ignored, whatever the
  // server's threads block.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigemptyset(&none);
  sigset_t defaults;
  sigfillset(&defaults);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = 0;
  // posix_spawn returns its error number instead of setting errno, hence strerror(spawned).
  const int spawned = ::posix_spawn(&pid, path.c_str(), &actions, &attributes, argv, environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  // The server's copy of the write end must close here, or the read end would see no end of file
  // when the child exits and the loop would wait out the deadline. The child holds its own copies
  // of both descriptors.
  outChild.reset();
  input.reset();
  if (spawned != 0) {
    throw JudgeUnavailable("cannot start " + path + ": " + std::strerror(spawned));
  }

  // Its verdict, within the wall-clock limit.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limits.wallSeconds);
  std::string line;
  bool late = false;
  for (;;) {
    // The time left in whole milliseconds, which poll takes as its timeout; when none is left, the
    // run is late.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      late = true;
      break;
    }
    pollfd p{out.get(), POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) continue;
    char buffer[4096];
    const ssize_t n = ::read(out.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    // End of file: the child has closed its standard output.
    if (n <= 0) break;
    // At most kMostVerdictBytes (65536) bytes are kept: with 65530 held and 4096 read, 6 are
    // appended and the loop ends.
    line.append(buffer, static_cast<std::size_t>(std::min<std::size_t>(
                            static_cast<std::size_t>(n), kMostVerdictBytes - line.size())));
    if (line.size() >= kMostVerdictBytes) break;
  }
  // Only a late child is killed. wait4 then reaps the child either way and gathers its resource
  // usage, retrying when interrupted.
  if (late) ::kill(pid, SIGKILL);
  int status = 0;
  rusage usage{};
  while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  JudgeRun run;
  // User plus system time in microseconds: 1 s 200000 µs of user time and 0 s 300000 µs of system
  // time give 1500000.
  run.cpuMicros = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000000LL +
                  usage.ru_utime.tv_usec + usage.ru_stime.tv_usec;
  // Lateness is tested first, since the SIGKILL sent above would otherwise read as too much
  // processor time.
  if (late) {
    run.judgement = refusedFor("its replay took longer than the hall gives one (" +
                               std::to_string(limits.wallSeconds) + " s)");
  } else if (WIFSIGNALED(status) && (WTERMSIG(status) == SIGXCPU || WTERMSIG(status) == SIGKILL)) {
    run.judgement = refusedFor("its replay needed more processor time than the hall gives one (" +
                               std::to_string(limits.cpuSeconds) + " s)");
  } else if (WIFSIGNALED(status) && stoppedFromOutside(WTERMSIG(status))) {
    // Stopped by someone (a service manager, a terminal): no fault of the
    // game's, which waits for another try.
    throw JudgeUnavailable("its replay was stopped by signal " + std::to_string(WTERMSIG(status)));
  } else if (WIFSIGNALED(status)) {
    run.judgement =
        refusedFor("its replay failed (signal " + std::to_string(WTERMSIG(status)) + ")");
  } else if (WIFEXITED(status) && WEXITSTATUS(status) == 2) {
    throw JudgeUnavailable("the judge could not limit itself");
  } else {
    // Any other end, exit 0 included, is judged by the line read; an empty or cut-off line becomes
    // a failed-replay refusal.
    run.judgement = judgementFromLine(line);
  }
  return run;
}

}  // namespace hall
