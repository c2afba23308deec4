#include "programs/replay_viewer.hpp"

#include <algorithm>
#include <regex>

#include "game/state.hpp"
#include "host/frontend.hpp"
#include "host/shown_text.hpp"
#include "host/sim/simulation.hpp"

namespace programs {
namespace {

using host::kForever;
using host::kSecond;
using host::Nanos;

// How far host time may fall behind the film before the film goes on from
// where host time is, instead of hurrying after it.
constexpr Nanos kMostBehind = 250 * host::kMillisecond;
// While the film stands still, the window looks for events this often.
constexpr Nanos kStandWait = 100 * host::kMillisecond;
constexpr Nanos kShortJump = 10 * kSecond, kLongJump = 60 * kSecond;
// PgUp within this of a level's start goes to the start of the level before.
constexpr Nanos kLevelGrace = kSecond;
// The sound is heard up to this speed (in quarters of real time).
constexpr int kLoudestSpeed = 8;

// Unwinds the program to run it again from its start.
struct Restart {};

bool isInput(host::sim::ActionKind kind) {
  using host::sim::ActionKind;
  switch (kind) {
    case ActionKind::Key:
    case ActionKind::Mouse:
    case ActionKind::Click:
    case ActionKind::Press:
    case ActionKind::Release:
    case ActionKind::Quit:
      return true;
    default:
      return false;
  }
}

std::string speedText(int quarters) {
  if (quarters == 1) return "x1/4";
  if (quarters == 2) return "x1/2";
  return "x" + std::to_string(quarters / 4);
}

}  // namespace

// Host time by the window's clock at the film's speed, from the instant the
// film last went on; or running up to an instant with no pacing at all.
class ReplayViewer::Film final : public host::sdl::Pace {
 public:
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

  Nanos reached(Nanos clock, Nanos now) override {
    if (runUp_) return kForever;
    if (!anchored_) {
      clock0_ = clock;
      anchored_ = true;
    }
    Nanos t = host0_ + (clock - clock0_) * quarters_ / 4;
    if (t - now > kMostBehind) {
      host0_ = now + kMostBehind;
      clock0_ = clock;
      t = host0_;
    }
    lastClock_ = clock;
    lastReached_ = t;
    return t;
  }

  Nanos until(Nanos t, Nanos clock, Nanos now) override {
    if (runUp_) return 0;
    const Nanos at = reached(clock, now);
    return t <= at ? 0 : (t - at) * 4 / quarters_ + 1;
  }

 private:
  int quarters_ = 4;
  bool runUp_ = false;
  bool anchored_ = false;
  Nanos host0_ = 0, clock0_ = 0;
  Nanos lastClock_ = 0, lastReached_ = 0;
};

ReplayIndex indexReplay(const host::sim::Script& script, const std::function<void()>& entry) {
  host::sim::Script inputs = script;
  std::erase_if(inputs.actions, [](const host::sim::Action& a) { return !isInput(a.kind); });
  inputs.outputs.clear();
  inputs.onCopy = true;
  ReplayIndex index;
  int level = 0;
  const auto outcome = [&] {
    const host::Subscription watching = host::watchWaits([&index, &level] {
      if (game::level == level) return;
      if (game::level > 0) index.levelStarts.push_back(host::now());
      level = game::level;
    });
    return host::sim::run(inputs, entry);
  }();
  index.end = outcome.endedAt;
  return index;
}

std::string replayName(const std::filesystem::path& file) {
  static const std::regex kKept(
      R"(([A-Za-z0-9_]+)-([A-Za-z0-9_]+)-L([A-Za-z0-9_]+)-\d{8}-\d{6}(-\d+)?\.play)");
  const std::string name = file.filename().string();
  std::smatch row;
  if (std::regex_match(name, row, kKept))
    return row[1].str() + " " + row[2].str() + " L" + row[3].str();
  return host::shownText(name);
}

std::string clockText(Nanos t) {
  const long long seconds = t / kSecond;
  const long long s = seconds % 60;
  return std::to_string(seconds / 60) + ":" + (s < 10 ? "0" : "") + std::to_string(s);
}

ReplayViewer::ReplayViewer(host::sdl::Window& window, const host::sim::Script& script,
                           ReplayIndex index, std::string name)
    : window_(window),
      script_(script),
      index_(std::move(index)),
      name_(std::move(name)),
      film_(std::make_unique<Film>()) {
  window_.setSource(this);
  window_.setPace(film_.get());
  window_.setEventHook([this](const SDL_Event& event) { return key(event); });
}

ReplayViewer::~ReplayViewer() {
  window_.setEventHook({});
  window_.setPace(nullptr);
  window_.setSource(nullptr);
}

int ReplayViewer::run(const std::function<void()>& prepare, const std::function<int()>& play) {
  Nanos from = 0;
  for (;;) {
    host::attachFrontEnd(&window_);
    window_.restart();
    prepare();
    next_ = 0;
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

Nanos ReplayViewer::nextAt(Nanos now) const {
  if (closing_ || backTo_ >= 0) return now;
  if (now / kSecond != titleSecond_) const_cast<ReplayViewer*>(this)->showTitle();
  Nanos at = std::min(stopAt_, index_.end);
  if (next_ < script_.actions.size()) at = std::min(at, script_.actions[next_].at);
  return at;
}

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
  if (next_ < script_.actions.size() && script_.actions[next_].at <= now &&
      script_.actions[next_].kind != host::sim::ActionKind::Quit) {
    host::sim::performInput(script_.actions[next_++]);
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
    window_.holdStill(kStandWait);
    showTitle();
  }
  standing_ = false;
  return outcome;
}

Nanos ReplayViewer::position() const {
  return window_.now();
}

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

bool ReplayViewer::key(const SDL_Event& event) {
  if (event.type == SDL_QUIT) {
    closing_ = true;
    return true;
  }
  if (event.type != SDL_KEYDOWN) return false;
  const SDL_Keysym& k = event.key.keysym;
  const bool shift = (k.mod & KMOD_SHIFT) != 0;
  const Nanos at = position();
  switch (k.sym) {
    case SDLK_SPACE:
      if (event.key.repeat != 0 || ended_) break;
      paused_ = !paused_;
      // Paused while running: the film stops at the next instant it can.
      if (paused_ && !standing_ && !film_->runningUp()) stopAt_ = std::min(stopAt_, at + 1);
      break;
    case SDLK_RIGHT:
      goTo(at + (shift ? kLongJump : kShortJump));
      break;
    case SDLK_LEFT:
      goTo(at - (shift ? kLongJump : kShortJump));
      break;
    case SDLK_UP:
    case SDLK_DOWN:
      speed_ = std::clamp(speed_ + (k.sym == SDLK_UP ? 1 : -1), 0,
                          static_cast<int>(std::size(kSpeeds)) - 1);
      film_->setSpeed(kSpeeds[speed_]);
      setQuiet();
      break;
    case SDLK_PAGEDOWN: {
      const auto& starts = index_.levelStarts;
      const auto next = std::upper_bound(starts.begin(), starts.end(), at);
      if (next != starts.end()) goTo(*next);
      break;
    }
    case SDLK_PAGEUP: {
      Nanos to = 0;
      for (const Nanos start : index_.levelStarts) {
        if (start < at - kLevelGrace) to = start;
      }
      goTo(to);
      break;
    }
    case SDLK_HOME:
      goTo(0);
      break;
    case SDLK_END:
      goTo(index_.end);
      break;
    case SDLK_ESCAPE:
    case SDLK_q:
      closing_ = true;
      break;
    default:
      return false;
  }
  showTitle();
  return true;
}

void ReplayViewer::setQuiet() {
  if (quiet_) quiet_(standing_ || film_->runningUp() || kSpeeds[speed_] > kLoudestSpeed);
}

std::string ReplayViewer::title() const {
  const Nanos at = std::min(window_.now(), index_.end);
  // Plain ASCII: SDL gives the window manager no other title in the C locale.
  std::string text = "PELKARONDE - replay " + name_ + " - " + clockText(at) + " / " +
                     clockText(index_.end) + " - " + speedText(kSpeeds[speed_]);
  if (ended_) {
    text += " (ended: Esc closes)";
  } else if (paused_ && standing_) {
    text += " (paused)";
  }
  return text;
}

void ReplayViewer::showTitle() {
  if (film_->runningUp()) return;
  titleSecond_ = window_.now() / kSecond;
  window_.setTitle(title());
}

}  // namespace programs
