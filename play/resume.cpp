#include "play/resume.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "host/pc/shown_text.hpp"
#include "host/sim/output_folder.hpp"
#include "host/sim/whole_file.hpp"
#include "play/date_stamp.hpp"

namespace play {
namespace {

namespace fs = std::filesystem;

constexpr const char* kUnfinished = "unfinished.play";
// Where a game being taken waits while it is read: a second resume finds
// nothing in the first one's place.
constexpr const char* kTaken = "unfinished-resuming.play";

// The names a game set aside may take, in turn: the date and time, then
// the same with -2, -3 and so on.
fs::path asideName(const fs::path& folder, const std::string& stamp, int n) {
  return folder /
         ("unfinished-" + stamp + (n > 1 ? "-" + std::to_string(n) : std::string()) + ".play");
}
constexpr int kMostAsideNames = 1000;

// Renames `from` to `to` unless `to` exists (a link there counts): never
// over a file. The link or file itself is moved, never what a link names.
bool renameAsNew(const fs::path& from, const fs::path& to) {
#if defined(__GLIBC__)
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
    return true;
  }
  // A file system that cannot rename so: asked first, then renamed.
  if (errno != EINVAL && errno != ENOSYS) return false;
#endif
  struct stat info {};
  if (::lstat(to.c_str(), &info) == 0) {
    errno = EEXIST;
    return false;
  }
  return ::rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace

fs::path moveAside(const fs::path& from, const fs::path& folder, std::string& error) {
  const std::string stamp = dateStamp();
  for (int n = 1; n <= kMostAsideNames; ++n) {
    const fs::path to = asideName(folder, stamp, n);
    if (renameAsNew(from, to)) return to;
    if (errno != EEXIST) break;
  }
  error = std::strerror(errno);
  return {};
}

namespace {

// The line telling the player that the game in `file` cannot be resumed,
// and where it went.
std::string setAside(const fs::path& file, const std::string& why) {
  std::string error;
  const fs::path to = moveAside(file, file.parent_path(), error);
  const std::string told = "the unfinished game cannot be resumed: " + why;
  if (to.empty()) {
    return told + "; it stays as " + host::shownText(file.string()) +
           " (it could not be set aside: " + error + ")";
  }
  return told + "; it is set aside as " + host::shownText(to.string());
}

// Reads the kept game in `file` (never through a link, never waiting on a
// pipe or a device) into `game`; "" when it can be resumed, else why not.
std::string readKeptGame(const fs::path& file, const fs::path& playerFolder, TakenGame& game) {
  int error = 0;
  std::string bytes;
  switch (host::sim::readWholeFile(file, host::sim::kMostScriptBytes, false, bytes, error)) {
    case host::sim::WholeFile::read:
      break;
    case host::sim::WholeFile::notRegular:
      return "it is not a regular file";
    case host::sim::WholeFile::tooLarge:
      return "it is larger than " + std::to_string(host::sim::kMostScriptBytes >> 20) +
             " MiB, more than any recording";
    case host::sim::WholeFile::cannotOpen:
      if (error == ELOOP) return "it is a symbolic link";
      [[fallthrough]];
    case host::sim::WholeFile::readFailed:
      return std::string("it cannot be read: ") + std::strerror(error);
  }
  game.bytes = bytes;
  // A line cut short by a crash mid-write is left out: the whole lines before it.
  const std::size_t lastEnd = bytes.rfind('\n');
  std::string text = bytes.substr(0, lastEnd == std::string::npos ? 0 : lastEnd + 1);
  if (text.empty()) return "it holds no whole line";
  try {
    game.script = host::sim::parseScript(text, playerFolder);
  } catch (const host::sim::ScriptError& problem) {
    // Its message quotes the file's bytes escaped.
    return problem.what();
  }
  if (!game.script.recording) return "it is not a recording of the game";
  game.script.end.reset();
  // The lines to go on with: all but those of the recording's ending (the
  // window's closing, the end, the final score): the game goes on from its
  // last input.
  game.begun = text.substr(0, game.script.endingFrom);
  game.text = std::move(text);
  return "";
}

}  // namespace

fs::path unfinishedGame(const fs::path& playerFolder) {
  return playerFolder / kUnfinished;
}

std::string unfinishedNotice(const fs::path& playerFolder) {
  std::error_code error;
  if (!fs::is_regular_file(fs::symlink_status(unfinishedGame(playerFolder), error))) return "";
  return "an unfinished game waits in " + host::shownText(unfinishedGame(playerFolder).string()) +
         ": pelkaronde --resume continues it (this run is not kept for resuming)";
}

std::string checkUnfinishedGame(const fs::path& playerFolder) {
  const fs::path file = unfinishedGame(playerFolder);
  struct stat info {};
  if (::lstat(file.c_str(), &info) != 0) return "";
  TakenGame game;
  const std::string why = readKeptGame(file, playerFolder, game);
  if (!why.empty()) return setAside(file, why);
  return unfinishedNotice(playerFolder);
}

TakenGame takeUnfinishedGame(const fs::path& playerFolder) {
  const fs::path file = unfinishedGame(playerFolder);
  const fs::path taken = playerFolder / kTaken;
  // Moved aside first: a second resume finds nothing. One left there by a
  // resume that never ended is set aside, not replaced.
  bool moved = renameAsNew(file, taken);
  if (!moved && errno == EEXIST) {
    std::string ignored;
    moveAside(taken, taken.parent_path(), ignored);
    moved = renameAsNew(file, taken);
  }
  if (!moved) {
    if (errno == ENOENT) {
      throw std::runtime_error("no unfinished game to resume in " +
                               host::shownText(playerFolder.string()));
    }
    throw std::runtime_error("cannot take the unfinished game " + host::shownText(file.string()) +
                             ": " + std::strerror(errno));
  }
  TakenGame game;
  const std::string why = readKeptGame(taken, playerFolder, game);
  if (!why.empty()) throw std::runtime_error(setAside(taken, why));
  std::error_code ignored;
  fs::remove(taken, ignored);
  return game;
}

std::string setAsideTakenGame(const fs::path& playerFolder, const TakenGame& game,
                              const std::string& why) {
  const std::string told = "the unfinished game cannot be resumed: " + why;
  const std::string stamp = dateStamp();
  int failure = EEXIST;  // every name taken
  for (int n = 1; n <= kMostAsideNames; ++n) {
    const fs::path to = asideName(playerFolder, stamp, n);
    const int fd =
        ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) {
      failure = errno;
      break;
    }
    failure = 0;
    std::string_view rest = game.bytes;
    while (!rest.empty()) {
      const ssize_t wrote = ::write(fd, rest.data(), rest.size());
      if (wrote < 0 && errno == EINTR) continue;
      if (wrote <= 0) {
        failure = wrote < 0 ? errno : ENOSPC;
        break;
      }
      rest.remove_prefix(static_cast<std::size_t>(wrote));
    }
    if (::close(fd) != 0 && rest.empty()) failure = errno;
    if (rest.empty() && failure == 0) {
      return told + "; it is set aside as " + host::shownText(to.string());
    }
    ::unlink(to.c_str());
    break;
  }
  return told + "; it could not be kept: " + std::strerror(failure);
}

void putBackUnfinishedGame(const fs::path& playerFolder, const TakenGame& game) {
  std::string error;
  if (!host::sim::OutputFolder(playerFolder).write(kUnfinished, game.text, error)) {
    std::fprintf(stderr, "pelkaronde: the unfinished game could not be put back: %s\n",
                 host::shownText(error).c_str());
  }
}

Resumption::Resumption(host::Stage& stage, const host::sim::Script& script,
                       std::function<void()> handOver)
    : stage_(stage), cursor_(script), handOver_(std::move(handOver)) {
  // The game stopped at its closing, or else at its last input.
  stop_ = script.closedAt.value_or(script.actions.empty() ? 0 : script.actions.back().at);
  closing_ = host::listenToInput([this](host::Nanos, const host::Input& input) {
    if (input.kind == host::Input::Kind::Close && !handedOver_) closed_ = true;
  });
  stage_.setSource(this);
  stage_.setPace(this);
}

Resumption::~Resumption() {
  if (!handedOver_) {
    stage_.setPace(nullptr);
    stage_.setSource(nullptr);
  }
}

host::Nanos Resumption::nextAt(host::Nanos) const {
  if (handedOver_) return host::kForever;
  if (const host::sim::Action* a = cursor_.nextInput()) return a->at;
  return stop_;
}

void Resumption::deliverNext() {
  if (cursor_.performNextInput()) return;
  handedOver_ = true;
  stage_.setPace(nullptr);
  stage_.setSource(nullptr);
  handOver_();
}

}  // namespace play
