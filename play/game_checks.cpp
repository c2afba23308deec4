/*
 * Builds what a recording says about its game and checks a replay against it. thisProgram digests
 * the game's data files and machineDigest digests the state, screens and display mode, both with
 * one FNV-1a Digest. CheckWatch turns changes in the level and the liquid's end, seen at each
 * wait, into Checks stamped with the machine digest. ReplayChecks compares those checks, in order,
 * with the script's recorded ones.
 */
#include "play/game_checks.hpp"

#include <algorithm>

#include "game/state.hpp"
#include "host/pc/files.hpp"
#include "host/pc/frontend.hpp"
#include "host/pc/host.hpp"
#include "host/pc/machine.hpp"
#include "host/sim/script_words.hpp"
#include "host/sim/whole_file.hpp"

namespace play {
namespace {

using host::sim::Check;
using host::sim::CheckKind;

// The game's data files: the picture every piece is cut from, and the
// instructions.
constexpr const char* kDataFiles[] = {"PELKAR.SCR", "PELKAR.HLP"};

// 64-bit FNV-1a: small, and plenty to tell two machines apart.
class Digest {
 public:
  // Each byte is folded into the running value by XOR, then multiplied by the FNV prime.
  void add(std::string_view bytes) {
    for (const char c : bytes) {
      value_ ^= static_cast<std::uint8_t>(c);
      value_ *= 1099511628211ULL;
    }
  }
  // A count before the bytes it counts, so that no two runs of parts digest
  // alike by where one part ends and the next begins.
  void addCount(std::uint64_t n) {
    char bytes[8];
    // Written little-endian, so a count gives the same eight bytes on any host.
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<char>(n >> (8 * i) & 0xFF);
    add({bytes, sizeof bytes});
  }
  void addPart(std::string_view bytes) {
    addCount(bytes.size());
    add(bytes);
  }
  std::uint64_t value() const { return value_; }

 private:
  std::uint64_t value_ = 14695981039346656037ULL;
};

std::string madeByText(const host::sim::MadeBy& madeBy) {
  return madeBy.version + ", rules " + std::to_string(madeBy.rules) + " data " +
         host::sim::hexWord(madeBy.data, host::sim::kDataDigits);
}

}  // namespace

host::sim::MadeBy thisProgram() {
  Digest data;
  for (const char* name : kDataFiles) {
    data.addPart(name);
    // As the game reads it: a regular file, and no more than it reads.
    std::string bytes;
    int error = 0;
    const auto path = host::gameFilePath(name);
    // The file counts as read only when it is found, readable and read whole within kReadLimit;
    // any other outcome digests as absent.
    const bool read = path && host::gameFileReadable(name) &&
                      host::sim::readWholeFile(*path, host::kReadLimit, true, bytes, error) ==
                          host::sim::WholeFile::read;
    // This flag keeps a missing file apart from an empty one.
    data.addCount(read ? 1 : 0);
    if (read) data.addPart(bytes);
  }
  // Only the digest's top 32 bits are kept as the data word.
  return host::sim::MadeBy{PELKARONDE_VERSION, kRulesVersion,
                           static_cast<std::uint32_t>(data.value() >> 32)};
}

std::uint64_t machineDigest() {
  const auto& m = host::machine();
  Digest digest;
  digest.addPart(host::reportState());
  digest.addPart({reinterpret_cast<const char*>(m.video.data()), m.video.size()});
  // Two bytes per text cell, over the whole page.
  digest.addPart({reinterpret_cast<const char*>(m.text.data()),
                  static_cast<std::size_t>(host::kTextColumns * host::kTextRows * 2)});
  digest.addCount(static_cast<std::uint64_t>(m.display.mode));
  return digest.value();
}

CheckWatch::CheckWatch(Tell tell)
    : tell_(std::move(tell)), waits_(host::watchWaits([this] { look(); })) {}

CheckWatch::CheckWatch(Tell tell, const std::optional<Check>& last) : CheckWatch(std::move(tell)) {
  // The game as that check left it.
  if (last && last->kind != CheckKind::GameOver) {
    level_ = last->level;
    ended_ = last->kind == CheckKind::LevelEnd;
  }
  // Any change since that check is told now, inside this wait.
  look();
}

void CheckWatch::look() {
  const int level = game::level;
  const bool ended = level > 0 && game::flowState == 2 && game::flowEnded == 1;
  // Nearly every wait finds the game as the wait before did.
  if (level != level_ || ended != ended_) changed(level, ended);
}

void CheckWatch::changed(int level, bool ended) {
  std::optional<Check> check;
  // A level change outranks a level's end, and a game over is told with level_, the level it ended
  // at, not the 0 now read.
  if (level != level_) {
    check = level > 0 ? Check{host::now(), level, CheckKind::LevelStart}
                      : Check{host::now(), level_, CheckKind::GameOver};
  } else if (ended && !ended_) {
    check = Check{host::now(), level, CheckKind::LevelEnd};
  }
  level_ = level;
  ended_ = ended;
  if (check) {
    check->digest = machineDigest();
    tell_(*check);
  }
}

ReplayChecks::ReplayChecks(const host::sim::Script& script) : script_(script) {
  // With no watch, this_ stays empty, so neither seen nor ended can part ways.
  if (!script.checked()) return;
  for (const auto& action : script.actions) {
    if (host::sim::isInputAction(action.kind)) until_ = std::max(until_, action.at);
  }
  if (!script.checks.empty()) until_ = std::max(until_, script.checks.back().at);
  watch_.emplace([this](const Check& check) { seen(check); });
}

void ReplayChecks::starting() {
  if (watch_) this_ = thisProgram();
}

void ReplayChecks::seen(const Check& check) {
  if (partedAt_ || check.at > until_) return;
  if (next_ == script_.checks.size()) return part(check.level);
  const Check& recorded = script_.checks[next_++];
  // Parts at the lower of the two levels: a recorded level 3 against a seen level 2 parts at 2.
  if (!recorded.sameAs(check)) part(std::min(recorded.level, check.level));
}

void ReplayChecks::ended(host::Nanos at, bool stopped) {
  if (!this_ || partedAt_ || next_ == script_.checks.size()) return;
  const Check& recorded = script_.checks[next_];
  // A recorded check still due parts ways, unless the script stopped the run before that check's
  // instant.
  if (!stopped || recorded.at < at) part(recorded.level);
}

void ReplayChecks::part(int level) {
  partedAt_ = level;
  if (whenParting_) whenParting_();
}

std::string ReplayChecks::partingWays() const {
  if (!partedAt_ || !this_) return "";
  const std::string recordedBy =
      script_.madeBy ? madeByText(*script_.madeBy) : "a program it does not name";
  return "this recording parts ways at level " + std::to_string(*partedAt_) + " (recorded by " +
         recordedBy + "; this is " + madeByText(*this_) + ")";
}

}  // namespace play
