/*
 * Plays a recording back as a film that can be paused, sped up or slowed down, and moved to any
 * instant. indexReplay runs the recording once in the simulation to find where levels start and
 * where it ends. ReplayViewer feeds the program the recording's inputs as its input source, while
 * Film sets the pace: it turns the window's clock into host time at the chosen speed, or runs
 * ahead with no pacing up to a stop. Keys set stopAt_ for a jump forward, or backTo_ for a jump
 * back. Going back throws Restart, which run catches to start the program again and run ahead to
 * that instant.
 */
#include "play/replay_viewer.hpp"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string_view>

#include "game/state.hpp"
#include "host/pc/frontend.hpp"
#include "host/pc/shown_text.hpp"
#include "host/pc/speaker.hpp"
#include "host/sim/recorded_start.hpp"
#include "host/sim/simulation.hpp"
#include "play/game_checks.hpp"
#include "play/viewer_keys.hpp"
#include "screens/pelkar.hpp"

namespace play {
namespace {

using host::kForever;
using host::kSecond;
using host::Nanos;

// While the film stands still, the window looks for events this often.
constexpr Nanos kStandWait = 100 * host::kMillisecond;
// Arrow keys jump by the short length; with Shift they jump by the long one.
constexpr Nanos kShortJump = 10 * kSecond, kLongJump = 60 * kSecond;
// PgUp within this of a level's start goes to the start of the level before.
constexpr Nanos kLevelGrace = kSecond;
// The sound is heard up to this speed (in quarters of real time).
constexpr int kLoudestSpeed = 8;

// Unwinds the program to run it again from its start.
struct Restart {};

// Shows a speed given in quarters, for example 1 as "x1/4", 4 as "x1" and 8 as "x2".
std::string speedText(int quarters) {
  if (quarters == 1) return "x1/4";
  if (quarters == 2) return "x1/2";
  return "x" + std::to_string(quarters / 4);
}

}  // namespace

// Host time by the window's clock at the film's speed, from the instant the
// film last went on; or running up to an instant with no pacing at all.
class ReplayViewer::Film final : public host::Pace {
 public:
  // Re-anchors at the last reading, so the host time already reached is kept and only the rate
  // from then on changes. For example, at 10 s reached on clock 5 s, switching to 1/2x makes clock
  // 7 s read 10 + 2·2/4 = 11 s.
  void setSpeed(int quarters) {
    if (anchored_) {
      host0_ = lastReached_;
      clock0_ = lastClock_;
    }
    quarters_ = quarters;
  }
  void runUp(bool on) { runUp_ = on; }
  bool runningUp() const { return runUp_; }
  // The film goes on from host instant t at the clock's next reading.
  void goOnFrom(Nanos t) {
    anchored_ = false;
    host0_ = t;
  }

  // While running ahead this returns kForever, so every wait ends at once. The first reading after
  // goOnFrom fixes the clock's origin.
  Nanos reached(Nanos clock, Nanos /*now*/) override {
    if (runUp_) return kForever;
    if (!anchored_) {
      clock0_ = clock;
      anchored_ = true;
    }
    // For example, at quarters 8, one second of clock gives two seconds of host time.
    const Nanos t = host0_ + (clock - clock0_) * quarters_ / 4;
    lastClock_ = clock;
    lastReached_ = t;
    return t;
  }

  // Only where host time fell behind as the program ran (the pacer tells):
  // a wait that lasted, at a prompt that stands still, loses nothing.
  void holdBack(Nanos ns) override {
    // Moving the origin back keeps the film from jumping ahead by the time the program lost.
    if (!runUp_ && anchored_) host0_ -= ns;
  }

  Nanos until(Nanos t, Nanos clock, Nanos now) override {
    if (runUp_) return 0;
    const Nanos at = reached(clock, now);
    // Turns the host-time gap back into clock time, plus 1 ns so a wait that long reaches t. For
    // example, a 1 s gap at quarters 2 waits 2 s + 1 ns.
    return t <= at ? 0 : (t - at) * 4 / quarters_ + 1;
  }

 private:
  int quarters_ = 4;
  bool runUp_ = false;
  bool anchored_ = false;
  Nanos host0_ = 0, clock0_ = 0;
  Nanos lastClock_ = 0, lastReached_ = 0;
};

// Runs an inputs-only copy of the script on its scratch copy. The watcher logs host::now() at each
// wait where game::level has changed to a positive level. Level 0 is tracked but never logged.
ReplayIndex indexReplay(const host::sim::Script& script, const std::function<void()>& entry) {
  host::sim::Script inputs = script;
  host::sim::keepInputsOnly(inputs);
  inputs.onCopy = true;
  ReplayIndex index;
  int level = 0;
  ReplayChecks checks(inputs);
  const auto outcome = [&] {
    // The subscription ends when the lambda returns, before checks.ended runs.
    const host::Subscription watching = host::watchWaits([&index, &level] {
      if (game::level == level) return;
      if (game::level > 0) index.levelStarts.push_back(host::now());
      level = game::level;
    });
    return host::sim::run(inputs, [&checks, &entry] {
      checks.starting();
      entry();
    });
  }();
  checks.ended(outcome.endedAt, outcome.stopped);
  index.end = outcome.endedAt;
  index.partsWays = checks.partingWays();
  return index;
}

// Splits the name without ".play" at each dash. For example, "A_B-10-L12-20261213-101500-3.play"
// gives six parts, the last all digits, so it reads "A_B 10 L12".
std::string replayName(const std::filesystem::path& file) {
  // A kept recording is INITIALS-SCORE-LLEVEL-YYYYMMDD-HHMMSS[-N].play.
  const std::string name = file.filename().string();
  const auto all = [](std::string_view part, bool (*kind)(unsigned char)) {
    return !part.empty() && std::all_of(part.begin(), part.end(), [kind](char c) {
      return kind(static_cast<unsigned char>(c));
    });
  };
  const auto word = [](unsigned char c) { return std::isalnum(c) != 0 || c == '_'; };
  const auto digit = [](unsigned char c) { return std::isdigit(c) != 0; };
  std::vector<std::string_view> parts;
  if (name.ends_with(".play")) {
    std::string_view rest(name.data(), name.size() - 5);
    for (std::size_t dash; (dash = rest.find('-')) != std::string_view::npos;) {
      parts.push_back(rest.substr(0, dash));
      rest.remove_prefix(dash + 1);
    }
    parts.push_back(rest);
  }
  // all() refuses an empty part, so a leading dash or a bare "L" fails the match and the escaped
  // file name is used instead.
  const bool kept = (parts.size() == 5 || (parts.size() == 6 && all(parts[5], digit))) &&
                    all(parts[0], word) && all(parts[1], word) && parts[2].starts_with('L') &&
                    all(parts[2].substr(1), word) && parts[3].size() == 8 && all(parts[3], digit) &&
                    parts[4].size() == 6 && all(parts[4], digit);
  if (kept)
    return std::string(parts[0]) + " " + std::string(parts[1]) + " " + std::string(parts[2]);
  return host::shownText(name);
}

// Minutes are not wrapped into hours, and seconds get two digits: 133 s reads "2:13".
std::string clockText(Nanos t) {
  const long long seconds = t / kSecond;
  const long long s = seconds % 60;
  return std::to_string(seconds / 60) + ":" + (s < 10 ? "0" : "") + std::to_string(s);
}

ReplayViewer::ReplayViewer(host::Stage& stage, const host::sim::Script& script, ReplayIndex index,
                           std::string name)
    : stage_(stage),
      index_(std::move(index)),
      name_(std::move(name)),
      film_(std::make_unique<Film>()),
      cursor_(script) {
  // Registers the viewer as the stage's source, pace and key hook; the destructor undoes these in
  // reverse order.
  stage_.setSource(this);
  stage_.setPace(film_.get());
  stage_.setKeyHook([this](const host::StageKey& key) { return this->key(key); });
}

ReplayViewer::~ReplayViewer() {
  stage_.setKeyHook({});
  stage_.setPace(nullptr);
  stage_.setSource(nullptr);
}

// Each pass resets the machine, rewinds the script and runs ahead to `from`. A Restart carries
// backTo_ into the next pass's `from`.
int ReplayViewer::run(const std::function<void()>& prepare, const std::function<int()>& play) {
  Nanos from = 0;
  for (;;) {
    host::attachFrontEnd(&stage_);
    stage_.restart();
    prepare();
    cursor_.rewind();
    ended_ = over_ = false;
    backTo_ = -1;
    stopAt_ = from;
    film_->runUp(true);
    setQuiet();
    int status = 0;
    try {
      status = play();
    } catch (const Restart&) {
      from = backTo_;
      continue;
    }
    if (closing_) return status;
    // The program ended by itself: its last picture stays.
    over_ = ended_ = paused_ = true;
    if (stand() != Outcome::restart) return status;
    from = backTo_;
  }
}

// When closing, or when a jump back is pending, this returns now so deliverNext acts at once.
// Otherwise the next event is the earliest of the stop, the end and the next script action.
Nanos ReplayViewer::nextAt(Nanos now) const {
  if (closing_ || backTo_ >= 0) return now;
  // Refreshes the title once per host second; the cast is needed because the interface makes
  // nextAt const.
  if (now / kSecond != titleSecond_) const_cast<ReplayViewer*>(this)->showTitle();
  Nanos at = std::min(stopAt_, index_.end);
  if (const host::sim::Action* a = cursor_.next()) at = std::min(at, a->at);
  return at;
}

// Checks in this order: close, jump back, stop, due input, and only then the end.
void ReplayViewer::deliverNext() {
  const Nanos now = host::now();
  if (closing_) host::exitProgram(0);
  if (backTo_ >= 0) throw Restart{};
  // A stop comes before the input of its instant, as a script's output does.
  if (stopAt_ <= now && now < index_.end) {
    stopAt_ = kForever;
    arrive(now);
    return;
  }
  if (const host::sim::Action* a = cursor_.nextInput(); a != nullptr && a->at <= now) {
    cursor_.performNextInput();
    return;
  }
  // The end: the last picture stays until the viewer is closed.
  stopAt_ = kForever;
  film_->runUp(false);
  ended_ = paused_ = true;
  switch (stand()) {
    case Outcome::restart:
      throw Restart{};
    default:
      host::exitProgram(0);
  }
}

// Ends any run ahead. If paused, it waits in stand(); on go, pacing resumes from `at`.
void ReplayViewer::arrive(Nanos at) {
  film_->runUp(false);
  if (paused_) {
    switch (stand()) {
      case Outcome::restart:
        throw Restart{};
      case Outcome::close:
        host::exitProgram(0);
      case Outcome::go:
        break;
    }
  }
  film_->goOnFrom(at);
  setQuiet();
}

// Polls every kStandWait while the stage holds still. Keys arriving during holdStill change
// paused_, backTo_, closing_ or start a run ahead, and this loop picks those changes up.
ReplayViewer::Outcome ReplayViewer::stand() {
  standing_ = true;
  setQuiet();
  showTitle();
  if (stood_) stood_();
  Outcome outcome = Outcome::go;
  for (;;) {
    if (closing_) {
      outcome = Outcome::close;
      break;
    }
    if (backTo_ >= 0) {
      outcome = Outcome::restart;
      break;
    }
    if (!paused_ || film_->runningUp()) break;
    stage_.holdStill(kStandWait);
    showTitle();
  }
  standing_ = false;
  return outcome;
}

Nanos ReplayViewer::position() const {
  return stage_.now();
}

// Clamps t to [0, end]. Going forward runs ahead without pacing, except once the program has
// ended. Going back sets backTo_ for a restart. An equal t does nothing.
void ReplayViewer::goTo(Nanos t) {
  t = std::clamp<Nanos>(t, 0, index_.end);
  const Nanos at = position();
  if (t > at) {
    if (over_) return;
    stopAt_ = t;
    film_->runUp(true);
    setQuiet();
  } else if (t < at) {
    backTo_ = t;
  }
}

// Returns false for keys that are not film keys.
bool ReplayViewer::key(const host::StageKey& key) {
  if (key.close) {
    closing_ = true;
    return true;
  }
  const std::optional<FilmKey> does = filmKey(key);
  if (!does) return false;
  const Nanos at = position();
  switch (*does) {
    case FilmKey::pause:
      // Key repeats and the recording's end leave the pause as it is.
      if (key.repeat || ended_) break;
      paused_ = !paused_;
      // Paused while running: the film stops at the next instant it can.
      if (paused_ && !standing_ && !film_->runningUp()) stopAt_ = std::min(stopAt_, at + 1);
      break;
    case FilmKey::on:
      goTo(at + (key.shift ? kLongJump : kShortJump));
      break;
    case FilmKey::back:
      goTo(at - (key.shift ? kLongJump : kShortJump));
      break;
    case FilmKey::faster:
    case FilmKey::slower:
      // The speed index is clamped to kSpeeds. For example, Up from index 2 (x1) gives 8 quarters,
      // x2, which is still not above kLoudestSpeed, so the sound stays on.
      speed_ = std::clamp(speed_ + (*does == FilmKey::faster ? 1 : -1), 0,
                          static_cast<int>(std::size(kSpeeds)) - 1);
      film_->setSpeed(kSpeeds[speed_]);
      setQuiet();
      break;
    case FilmKey::nextLevel: {
      const auto& starts = index_.levelStarts;
      // upper_bound finds the first level start strictly after now; with none, the film stays
      // where it is.
      const auto next = std::upper_bound(starts.begin(), starts.end(), at);
      if (next != starts.end()) goTo(*next);
      break;
    }
    case FilmKey::previousLevel: {
      // Finds the last start more than kLevelGrace before now. With starts {5 s, 30 s}, at 30.5 s
      // this gives 5 s and at 32 s it gives 30 s; with no such start it goes to 0.
      Nanos to = 0;
      for (const Nanos start : index_.levelStarts) {
        if (start < at - kLevelGrace) to = start;
      }
      goTo(to);
      break;
    }
    case FilmKey::start:
      goTo(0);
      break;
    case FilmKey::end:
      goTo(index_.end);
      break;
    case FilmKey::close:
      closing_ = true;
      return true;
  }
  showTitle();
  return true;
}

void ReplayViewer::setQuiet() {
  if (quiet_) quiet_(standing_ || film_->runningUp() || kSpeeds[speed_] > kLoudestSpeed);
}

std::string ReplayViewer::title() const {
  // Clamped so the title never shows a time past the end.
  const Nanos at = std::min(stage_.now(), index_.end);
  // Plain ASCII: SDL gives the window manager no other title in the C locale.
  std::string text = "PELKARONDE - replay " + name_ + " - " + clockText(at) + " / " +
                     clockText(index_.end) + " - " + speedText(kSpeeds[speed_]);
  if (ended_) {
    text += " (ended: Esc closes)";
  } else if (paused_ && standing_) {
    text += " (paused)";
  }
  if (!index_.partsWays.empty()) text += " - " + index_.partsWays;
  return text;
}

void ReplayViewer::showTitle() {
  // Titles are skipped while running ahead; titleSecond_ lets nextAt redraw once per second.
  if (film_->runningUp()) return;
  titleSecond_ = stage_.now() / kSecond;
  stage_.setTitle(title());
}

int watchFilm(host::Stage& stage, host::sim::Script& script, const host::GameFolders& folders,
              const std::string& name, const std::function<void(bool)>& quiet,
              const std::function<void()>& reconnect, const std::function<int()>& play) {
  script.directory = folders.player;
  script.dataDirectory = folders.data;
  // Level starts and the end are found once, before any viewing starts.
  auto index = indexReplay(script, &screens::startPELKAR);
  ReplayViewer viewer(stage, script, std::move(index), name);
  viewer.onQuiet(quiet);
  // Each run on a fresh copy: the run before it wrote on its own.
  std::optional<host::sim::RecordedStart> recorded;
  return viewer.run(
      [&] {
        // Resetting first removes the previous pass's copy before the next one is made from the
        // script.
        recorded.reset();
        recorded.emplace(std::vector{folders.data, folders.player}, script);
        recorded->stage();
        host::speaker::setRecording(false);
        reconnect();
      },
      play);
}

}  // namespace play
