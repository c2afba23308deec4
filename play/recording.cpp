#include "play/recording.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string_view>

#include "game/state.hpp"
#include "host/pc/files.hpp"
#include "host/pc/host.hpp"
#include "host/pc/shown_text.hpp"
#include "play/date_stamp.hpp"
#include "services/game_over.hpp"

namespace play {
namespace {

namespace fs = std::filesystem;

// What a replay shows after a game entered the table: the table itself.
constexpr host::Nanos kAfterTheTable = 5 * host::kSecond;

// A file's bytes (plain reads, no streams: the page's build stays small).
std::optional<std::string> readBytes(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string bytes;
  char block[4096];
  for (;;) {
    const ssize_t n = ::read(fd, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    bytes.append(block, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return bytes;
}

// Letters and digits as they are, anything else as '_': a safe file name.
std::string namePart(const std::string& text) {
  std::string part;
  for (const char c : text) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    part += plain ? c : '_';
  }
  return part;
}

host::TimeOfDay timeOfDayNow() {
  return host::timeOfDay();
}

// The start of a kept recording's name for a row of the table.
std::string keptName(const screens::ScoreRecord& row) {
  return namePart(row.initials) + "-" + namePart(row.score) + "-L" + namePart(row.level) + "-";
}

bool writeAll(int fd, std::string_view bytes, int& error) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = n < 0 ? errno : ENOSPC;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Whether a file name is one the game gives a kept recording: three words of
// letters, digits and '_' (the third after an 'L'), the
// date (8 digits), the time (6 digits), maybe a number, then ".play".
bool isKeptName(std::string_view name) {
  constexpr std::string_view kEnd = ".play";
  if (!name.ends_with(kEnd)) return false;
  name.remove_suffix(kEnd.size());
  std::vector<std::string_view> parts;
  for (std::size_t at = 0;;) {
    const std::size_t dash = name.find('-', at);
    parts.push_back(name.substr(at, dash == std::string_view::npos ? dash : dash - at));
    if (dash == std::string_view::npos) break;
    at = dash + 1;
  }
  const auto all = [](std::string_view s, auto is) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [&](char c) {
      return is(static_cast<unsigned char>(c)) != 0;
    });
  };
  const auto word = [](int c) { return std::isalnum(c) != 0 || c == '_'; };
  const auto digit = [](int c) { return std::isdigit(c) != 0; };
  return (parts.size() == 5 || parts.size() == 6) && all(parts[0], word) && all(parts[1], word) &&
         parts[2].starts_with('L') && all(parts[2].substr(1), word) && parts[3].size() == 8 &&
         all(parts[3], digit) && parts[4].size() == 6 && all(parts[4], digit) &&
         (parts.size() == 5 || all(parts[5], digit));
}

// Opens the folder of kept recordings itself, never a link in its place,
// so that nothing is written or removed anywhere a link leads; made first
// when `make` is set. -1 with errno when it cannot be.
int openKeptFolder(const fs::path& folder, bool make) {
  if (make && ::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) return -1;
  return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// Why a file or folder of the player's folder could not be opened, from
// the errno of an open with O_NOFOLLOW (and O_DIRECTORY for a folder,
// O_NONBLOCK for a file written) and what stands there.
std::string openProblem(const fs::path& path, int error, bool folder) {
  struct stat info {};
  const bool there = ::lstat(path.c_str(), &info) == 0;
  if (there && S_ISLNK(info.st_mode)) return "it is a symbolic link";
  if (there && folder && !S_ISDIR(info.st_mode)) return "it is not a folder";
  if (!folder && error == ENXIO) return "it is a pipe or a device";
  return std::strerror(error);
}

}  // namespace

void forgetLeftRecordings(const fs::path& folder, const std::vector<screens::ScoreRecord>& table) {
  std::map<std::string, int> rowsNamed;
  for (const auto& row : table) ++rowsNamed[keptName(row)];
  // The kept recordings by name, oldest first (names end in date and time).
  const int at = openKeptFolder(folder, false);
  if (at < 0) return;
  const int listing = ::dup(at);
  DIR* names = listing < 0 ? nullptr : ::fdopendir(listing);
  if (names == nullptr) {
    if (listing >= 0) ::close(listing);
    ::close(at);
    return;
  }
  std::vector<std::string> kept;
  while (const dirent* entry = ::readdir(names)) {
    // Only what the game itself kept: a row's name, then the date and time.
    struct stat info {};
    if (isKeptName(entry->d_name) &&
        ::fstatat(at, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode)) {
      kept.emplace_back(entry->d_name);
    }
  }
  ::closedir(names);
  std::sort(kept.begin(), kept.end());
  for (auto it = kept.rbegin(); it != kept.rend(); ++it) {
    const std::string& name = *it;
    // The row's name: what comes before the date (digits, '-', digits).
    bool matched = false;
    for (auto& [prefix, left] : rowsNamed) {
      if (name.starts_with(prefix) && name.size() > prefix.size() &&
          std::isdigit(static_cast<unsigned char>(name[prefix.size()])) != 0 && left > 0) {
        --left;
        matched = true;
        break;
      }
    }
    if (!matched) ::unlinkat(at, name.c_str(), 0);
  }
  ::close(at);
}

std::vector<host::sim::StartFile> playerFiles() {
  std::vector<host::sim::StartFile> files;
  const auto& given = host::machine().givenFiles;
  for (const char* name : {screens::kScoreFile, "PELKAR.SLW"}) {
    host::sim::StartFile file{name, std::nullopt};
    if (std::find(given.begin(), given.end(), name) != given.end()) {
      file.bytes = std::string();
    } else if (host::gameFileReadable(name)) {
      if (const auto path = host::gameFilePath(name)) file.bytes = readBytes(*path);
    }
    files.push_back(std::move(file));
  }
  return files;
}

GameRecording::GameRecording(const std::optional<fs::path>& file, fs::path keep,
                             std::function<void(const std::string&)> tell,
                             const std::optional<fs::path>& unfinished,
                             const std::optional<std::string>& continuing)
    : recorder_(continuing ? host::sim::Recorder(*continuing)
                           : host::sim::Recorder(timeOfDayNow(), playerFiles(), thisProgram())),
      sight_([this](host::Nanos at, const host::Input& input) { recorder_.add(at, input); }),
      file_(file),
      tell_(std::move(tell)),
      keep_(std::move(keep)) {
  if (file) {
    out_.path = *file;
    out_.fd = ::open(file->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY | O_CLOEXEC, 0644);
    if (out_.fd < 0) {
      throw std::runtime_error("cannot write the recording " + host::shownText(file->string()) +
                               ": " + std::strerror(errno));
    }
  }
  if (unfinished) {
    // Only the player's own file: never through a link, never a device, and
    // never waiting on a pipe found there. Emptied once it is known to be
    // a regular file.
    unfinished_.path = *unfinished;
    unfinished_.fd =
        ::open(unfinished->c_str(),
               O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
    std::string problem = unfinished_.fd < 0 ? openProblem(*unfinished, errno, false) : "";
    struct stat info {};
    if (unfinished_.fd >= 0) {
      if (::fstat(unfinished_.fd, &info) != 0) {
        problem = std::strerror(errno);
      } else if (!S_ISREG(info.st_mode)) {
        problem = "it is not a regular file";
      } else if (::ftruncate(unfinished_.fd, 0) != 0 ||
                 ::fcntl(unfinished_.fd, F_SETFL, 0) != 0) {  // O_NONBLOCK off
        problem = std::strerror(errno);
      }
      if (!problem.empty()) {
        ::close(unfinished_.fd);
        unfinished_.fd = -1;
      }
    }
    unfinished_.opened = unfinished_.fd >= 0;
    if (unfinished_.fd < 0) {
      std::fprintf(stderr,
                   "pelkaronde: the game in progress is not kept for resuming: "
                   "cannot write %s: %s\n",
                   host::shownText(unfinished->string()).c_str(), problem.c_str());
    }
  }
  // The game's checks, from its start or from where its recording stopped.
  // A recording of the first format, resumed, goes on without them.
  const auto addCheck = [this](const host::sim::Check& check) {
    sight_.wrote(check.at);
    recorder_.addCheck(check);
  };
  if (!continuing) {
    checks_.emplace(addCheck);
  } else if (host::sim::namesWhatMadeIt(*continuing)) {
    checks_.emplace(addCheck, host::sim::lastCheck(*continuing));
  }
  write();
  inputs_ = host::listenToInput([this](host::Nanos at, const host::Input& input) {
    sight_.input(at, input);
    if (input.kind == host::Input::Kind::Close) closed_ = true;
    // The pointer's moves kept go out with the next key or button (those of
    // the last instant once the next wait begins).
    if (input.kind != host::Input::Kind::Pointer) write();
  });
  pointerUses_ =
      host::watchPointerUse([this](host::PointerUse use) { sight_.used(host::now(), use); });
  // What the last instant of a wait brought goes out as the next wait begins.
  waits_ = host::watchWaits([this] {
    if (sight_.waits()) write();
  });
  // A game whose result the table took is kept; those that left it go.
  gameOver_ = services::onGameOver([this](const services::GameOver& over) {
    if (over.row < 1 || over.row > static_cast<int>(over.table.size())) return;
    std::vector<screens::ScoreRecord> table;
    for (const auto& row : over.table) table.push_back({row.initials, row.score, row.level});
    this->keep(table[static_cast<std::size_t>(over.row - 1)], over.row);
    forgetLeftRecordings(keep_ / "replays", table);
  });
}

GameRecording::~GameRecording() {
  if (out_.fd >= 0) ::close(out_.fd);
  if (unfinished_.fd >= 0) ::close(unfinished_.fd);
}

bool GameRecording::append(Out& out, const std::string& lines, int& error) {
  if (out.fd < 0) return true;
  if (writeAll(out.fd, lines, error)) {
    out.written += static_cast<long>(lines.size());
    return true;
  }
  // What was written before stays, cut at its last whole line: it replays.
  if (::ftruncate(out.fd, out.written) != 0) {
    // A device or a pipe: nothing to cut.
  }
  ::close(out.fd);
  out.fd = -1;
  return false;
}

void GameRecording::write() {
  const std::string lines = recorder_.takeNew();
  int error = 0;
  if (!append(unfinished_, lines, error)) {
    std::fprintf(stderr, "pelkaronde: the game in progress is no longer kept for resuming: %s\n",
                 std::strerror(error));
  }
  if (!append(out_, lines, error) && tell_) {
    tell_("the recording " + host::shownText(file_->string()) +
          " stopped: " + std::strerror(error) + "; the game goes on");
  }
}

void GameRecording::finish(host::Nanos now) {
  sight_.settle();
  if (!closed_) {
    // The program ended by itself: the replay runs until it does.
    recorder_.addEnd(now + host::kSecond);
  }
  recorder_.addFinalScore(finalScore_.score(), finalScore_.level());
  write();
  // A game still on when the window was closed is kept for resuming.
  // Only the file it wrote: a pipe or a link found in its place stays.
  if (unfinished_.opened && (!closed_ || game::level == 0)) {
    if (unfinished_.fd >= 0) ::close(unfinished_.fd);
    unfinished_.fd = -1;
    std::error_code ignored;
    fs::remove(unfinished_.path, ignored);
  }
}

void GameRecording::keep(const screens::ScoreRecord& entry, int row) {
  const fs::path folder = keep_ / "replays";
  std::error_code ignored;
  fs::create_directories(keep_, ignored);
  const int at = openKeptFolder(folder, true);
  if (at < 0) {
    std::fprintf(stderr, "pelkaronde: cannot keep the recording in %s: %s\n",
                 host::shownText(folder.string()).c_str(),
                 openProblem(folder, errno, true).c_str());
    return;
  }
  const std::string stem = keptName(entry) + dateStamp();
  // The recording so far, ended a while after the table was written.
  sight_.settle();
  host::sim::Recorder ended = recorder_;
  ended.addEnd(host::now() + kAfterTheTable);
  ended.addComment("entered the top-five table in row " + std::to_string(row) + ": " +
                   entry.initials + " " + entry.score + " level " + entry.level);
  const std::string& text = ended.text();
  // A new file of its own: never one that exists, nor through a link.
  for (int n = 1; n <= 100; ++n) {
    const std::string name = stem + (n > 1 ? "-" + std::to_string(n) : std::string()) + ".play";
    const int fd =
        ::openat(at, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0 && errno == EEXIST) continue;
    int failure = errno;
    if (fd >= 0) {
      failure = 0;
      const bool whole = writeAll(fd, text, failure);
      const bool closed = ::close(fd) == 0;
      if (whole && !closed) failure = errno;
      if (whole && closed) {
        kept_.push_back(folder / name);
        break;
      }
      ::unlinkat(at, name.c_str(), 0);
    }
    std::fprintf(stderr, "pelkaronde: cannot keep the recording %s: %s\n",
                 host::shownText((folder / name).string()).c_str(), std::strerror(failure));
    break;
  }
  ::close(at);
}

}  // namespace play
