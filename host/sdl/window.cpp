#include "host/sdl/window.hpp"

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <string>
#include <thread>

#include "host/pc/keys.hpp"
#include "host/pc/render.hpp"
#include "host/sdl/audio.hpp"
#include "host/sdl/drawing.hpp"
#include "host/sdl/keyboard_input.hpp"
#include "host/sdl/layout.hpp"
#include "host/sdl/screenshot.hpp"
#include "host/sdl/video_drivers.hpp"

namespace host::sdl {
namespace {

// While the window does not sleep, it still takes events this often; a wait
// that asks for them does not ask the system again when they were taken this
// recently (the end of a sleep counts: it looked at the system's events), only
// SDL's queue: what comes meanwhile is found by the next sleep as it begins.
constexpr Nanos kPumpGap = 2 * kMillisecond;
constexpr Nanos kJustPumped = kMillisecond;
// The picture is compared with the one shown at most this often, and shown
// at most once a display refresh (kFramePeriod).
constexpr Nanos kLookGap = kMillisecond;
constexpr Nanos kMessageTime = 2 * kSecond;  // a message stays this long in the title
constexpr Nanos kSettleTime = kSecond;       // a moved or resized window is remembered after this
constexpr int kVolumeStep = 10;
constexpr const char* kTitle = "PELKARONDE";

// The title: the window's own (the game's name, or the replay's), with a
// note while the pointer keys are on.
std::string titleOf(const std::string& title, bool pointerKeys) {
  return pointerKeys ? title + " - pointer keys (" + kPointerKeysHelp.key + ")" : title;
}

// Why the video driver SDL chose shows nothing to anyone, or "" when it
// shows a window. A driver asked for by name (SDL_VIDEODRIVER, as the tests
// ask for the off-screen one) is taken as it is.
std::string withoutDisplay() {
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  if (asked != nullptr && *asked != '\0') return "";
  const char* driver = SDL_GetCurrentVideoDriver();
  const std::string name = driver != nullptr ? driver : "";
  if (name != "offscreen" && name != "dummy") return "";
  auto shown = [](const char* variable) {
    const char* value = std::getenv(variable);
    std::string text = variable;
    text += value != nullptr ? "=" : " unset";
    if (value != nullptr) text += value;
    return text;
  };
  return "no display found (" + shown("DISPLAY") + ", " + shown("WAYLAND_DISPLAY") + ")";
}

}  // namespace

Nanos Wall::now() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() -
                                                              start_)
      .count();
}

bool Wall::wait(SDL_Event& event, Nanos most) {
  if (most >= kMillisecond) {
    const int ms = static_cast<int>(std::min<Nanos>(most / kMillisecond, 1'000'000));
    if (eventWait_ != nullptr) return eventWait_->wait(event, ms);
    return SDL_WaitEventTimeout(&event, ms) != 0;
  }
  if (most > 0) std::this_thread::sleep_for(std::chrono::nanoseconds(most));
  return false;
}

// The window's side of the pacing: its wall clock, its sleep and its events.
class Window::Pacing final : public Pacer::Clock {
 public:
  explicit Pacing(Window& window) : w_(window) {}
  Nanos reached() override { return w_.reached(); }
  // A pace of a replay watched keeps its own time, and is held back itself.
  void holdBack(Nanos ns) override {
    if (w_.pace_ != nullptr) {
      w_.pace_->holdBack(ns);
    } else {
      w_.away_.holdBack(ns);
    }
    w_.publishWall();
  }
  bool away() override { return w_.away_.paused(); }
  void sleep(Nanos target) override { w_.sleepOnWall(target); }
  bool takeEvents(bool force) override { return w_.pumpEvents(force); }
  void showFrame() override { w_.presentIfDue(); }
  Nanos nextRepeat() override { return w_.keyboard_.nextRepeat(); }
  void repeat(Nanos at) override { w_.keyboard_.repeat(at); }

 private:
  Window& w_;
};

Window::Window(const Settings& settings, Wall* wall, InputSource* source)
    : wall_(wall != nullptr ? wall : &ownWall_),
      source_(source),
      pacing_(std::make_unique<Pacing>(*this)),
      pacer_(*pacing_, source),
      settings_(settings),
      keyboard_([this](Key key) { take(Input::typed(key)); }),
      pointerMoves_([this](const Input& input) { take(input); }, [this] { return pointerAt(); }),
      controllers_(pointerMoves_, settings.controller,
                   [this](Key key) { take(Input::typed(key)); }),
      pointerKeys_(pointerMoves_, [this] {
        say(pointerKeys_.on() ? "pointer keys on: arrows, Space" : "pointer keys off");
      }) {
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  leaveOutUnreachableVideoDrivers();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    throw std::runtime_error(std::string("cannot open a window: ") + SDL_GetError());
  }
  if (const std::string reason = withoutDisplay(); !reason.empty()) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    throw std::runtime_error("cannot open a window: " + reason);
  }
  const int x = settings_.x ? *settings_.x : static_cast<int>(SDL_WINDOWPOS_CENTERED);
  const int y = settings_.y ? *settings_.y : static_cast<int>(SDL_WINDOWPOS_CENTERED);
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (settings_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow(kTitle, x, y, settings_.width, settings_.height, flags);
  if (window_ == nullptr) {
    const std::string reason = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    throw std::runtime_error("cannot open a window: " + reason);
  }
  SDL_SetWindowMinimumSize(window_, Settings::kMinWidth, Settings::kMinHeight);
  eventWait_ = std::make_unique<EventWait>(window_);
  ownWall_.setEventWait(eventWait_.get());
  renderer_ = makeRenderer(window_);
  if (renderer_ == nullptr && SDL_GetWindowSurface(window_) == nullptr) {
    throw std::runtime_error(std::string("cannot draw in the window: ") + SDL_GetError());
  }
  scaler_.setScaling(settings_.scaling);
  SDL_StartTextInput();
  lastPump_ = wall_->now();
}

void Window::setIcon(const Picture& icon) {
  if (icon.pixels.empty()) return;
  std::vector<std::uint32_t> argb(icon.pixels.size());
  for (std::size_t i = 0; i < argb.size(); ++i) argb[i] = 0xFF000000u | icon.pixels[i];
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
      argb.data(), icon.width, icon.height, 32, icon.width * 4, SDL_PIXELFORMAT_ARGB8888);
  if (surface == nullptr) return;  // the window manager's own icon then
  SDL_SetWindowIcon(window_, surface);
  SDL_FreeSurface(surface);
}

Window::~Window() {
  if (unsaved_ != 0 && remember_) remember_(settings_, unsaved_);
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void Window::setAudio(Audio* audio) {
  audio_ = audio;
}

void Window::onChange(std::function<void(const Settings&, unsigned)> remember) {
  remember_ = std::move(remember);
}

Nanos Window::reached() const {
  const Nanos clock = away_.read(wall_->now());
  return pace_ != nullptr ? pace_->reached(clock, pacer_.now()) : clock;
}

void Window::publishWall() {
  const bool wall = pace_ == nullptr && !away_.paused();
  wallAhead_.store(wall ? wall_->now() - reached() : kForever, std::memory_order_relaxed);
}

Nanos Window::soundClock() const {
  const Nanos ahead = wallAhead_.load(std::memory_order_relaxed);
  if (ahead == kForever) return pacer_.publishedNow();
  return wall_->now() - ahead;
}

Nanos Window::wallUntil(Nanos t) const {
  if (away_.paused()) return kForever;
  if (pace_ != nullptr) return pace_->until(t, away_.read(wall_->now()), pacer_.now());
  return std::max<Nanos>(t - reached(), 0);
}

void Window::setSource(InputSource* source) {
  source_ = source;
  pacer_.setSource(source);
}

void Window::setPace(Pace* pace) {
  pace_ = pace;
  // The window's own clock goes on from host time as it is.
  away_.holdBack(away_.read(wall_->now()) - pacer_.now());
  publishWall();
}

void Window::restart() {
  pacer_.restart();
  dirtyWindow_ = true;
}

void Window::holdStill(Nanos most) {
  wallWork();
  presentIfDue();
  SDL_Event event;
  Nanos gap = std::min(most, std::max<Nanos>(lastLook_ + kFramePeriod - wall_->now(), 0));
  if (!dirtyWindow_) gap = most;
  gap = std::min(gap, std::max<Nanos>(controllers_.nextLook() - wall_->now(), 0));
  if (waitOnWall(event, gap)) {
    handle(event);
    pumpEvents(true);
  }
}

bool Window::waitOnWall(SDL_Event& event, Nanos most) {
  const bool got = wall_->wait(event, most);
  if (most >= kMillisecond) lastPump_ = wall_->now();
  return got;
}

void Window::setTitle(const std::string& title) {
  if (title == title_) return;
  title_ = title;
  if (titleUntil_ == kForever) SDL_SetWindowTitle(window_, title_.c_str());
}

void Window::sleepUntil(Nanos deadline, const std::function<bool()>& wake) {
  pacer_.sleepUntil(deadline, wake);
}

void Window::sleepOnWall(Nanos target) {
  wallWork();
  presentIfDue();
  SDL_Event event;
  if (waitOnWall(event, waitFor(target))) {
    handle(event);
    pumpEvents(true);
  } else {
    wallWork();
  }
}

bool Window::pumpEvents(bool force) {
  const Nanos w = wall_->now();
  if (!force && w - lastPump_ < kPumpGap) return false;
  // Asked again a moment after the system's events were last taken: only
  // those already in SDL's queue, without asking the system anew.
  const bool pump = w - lastPump_ >= kJustPumped;
  if (pump) lastPump_ = w;
  const std::size_t before = pacer_.taken();
  // The system is asked once; then SDL's queue is emptied without asking again.
  if (pump) SDL_PumpEvents();
  SDL_Event event;
  while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
    handle(event);
  }
  wallWork();
  return pacer_.taken() != before;
}

void Window::wallWork() {
  publishWall();
  if (audio_ != nullptr) audio_->rest();
  const Nanos w = wall_->now();
  if (w >= titleUntil_) {
    titleUntil_ = kForever;
    SDL_SetWindowTitle(window_, titleOf(title_, pointerKeys_.on()).c_str());
  }
  // The sticks' moves of the pointer are taken at the wall clock's instant.
  pacer_.takingAt(reached());
  controllers_.tick(w, away_.paused());
  if (w >= rememberAt_) {
    rememberAt_ = kForever;
    if (remember_ && unsaved_ != 0) remember_(settings_, unsaved_);
    unsaved_ = 0;
  }
}

Nanos Window::waitFor(Nanos target) const {
  // Until the wall clock reaches the target, or sooner for things of the wall
  // clock: the title's message, settings to remember, the sound device to
  // close, the controllers to look at, and the next frame while the picture
  // may change.
  const Nanos w = wall_->now();
  Nanos gap = std::min(titleUntil_, rememberAt_) - w;
  if (!away_.paused()) gap = std::min(gap, controllers_.nextTick() - w);
  gap = std::min(gap, controllers_.nextLook() - w);
  if (audio_ != nullptr) gap = std::min(gap, audio_->restIn());
  gap = std::min(gap, wallUntil(target));
  if (displayBlinks(machine())) {
    gap = std::min(gap, wallUntil(nextBlink(pacer_.now())));
  }
  // A change not shown yet goes out as soon as a present is due again; the
  // picture is only compared when that would come before the wait ends anyway.
  const Nanos frame = std::max(lastPresent_ + kFramePeriod, lastLook_ + kLookGap) - w;
  if (frame < gap && (dirtyWindow_ || shownPicture_.changed(machine(), blinkOn(pacer_.now())))) {
    gap = frame;
  }
  return std::max<Nanos>(gap, 0);
}

void Window::presentIfDue() {
  // A change after a quiet spell is shown at once; while the picture keeps
  // changing, once a display refresh. The picture is compared at most once
  // a kLookGap, however often the program wakes.
  const Nanos w = wall_->now();
  if (w - lastPresent_ < kFramePeriod || w - lastLook_ < kLookGap) return;
  lastLook_ = w;
  const bool blink = blinkOn(pacer_.now());
  if (!dirtyWindow_ && !shownPicture_.changed(machine(), blink)) return;
  lastPresent_ = w;
  present(blink);
}

void Window::goAway(bool away) {
  if (away == away_.paused()) return;
  away_.pause(away, wall_->now());
  publishWall();
  if (audio_ != nullptr) audio_->hold(away);
}

void Window::handle(const SDL_Event& event) {
  // The player's input is taken at the host instant the wall clock has
  // reached, and handed to the machine at the next step of a wait. While a
  // recording is replayed, only the closing of the window is taken.
  pacer_.takingAt(reached());
  if (eventHook_ && eventHook_(event)) return;
  if (keyHook_ && (event.type == SDL_QUIT || event.type == SDL_KEYDOWN)) {
    StageKey key;
    key.close = event.type == SDL_QUIT;
    if (event.type == SDL_KEYDOWN) {
      const SDL_Keysym& k = event.key.keysym;
      key.name = keyName(k.sym);
      key.typed = k.sym == SDLK_SPACE ? ' ' : 0;
      key.shift = (k.mod & KMOD_SHIFT) != 0;
      key.repeat = event.key.repeat != 0;
    }
    if (keyHook_(key)) return;
  }
  const bool playerInput = source_ == nullptr;
  // Game controllers and the pointer keys, which move the pointer as the mouse does.
  if (playerInput && (controllers_.handle(event) || pointerKeys_.handle(event))) return;
  switch (event.type) {
    case SDL_QUIT:
      take(Input::close());
      break;
    case SDL_WINDOWEVENT:
      handleWindowEvent(event.window);
      break;
    case SDL_KEYDOWN:
      handleKeyDown(event.key);
      break;
    case SDL_KEYUP:
      if (playerInput) keyboard_.keyUp(event.key.keysym.scancode);
      break;
    case SDL_TEXTINPUT:
      if (playerInput) keyboard_.text(event.text.text, pacer_.takingAt());
      break;
    case SDL_MOUSEMOTION:
      handleMotion(event.motion);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (!playerInput) break;
      const bool down = event.type == SDL_MOUSEBUTTONDOWN;
      int button = -1;
      if (event.button.button == SDL_BUTTON_LEFT) button = 0;
      if (event.button.button == SDL_BUTTON_RIGHT) button = 1;
      if (event.button.button == SDL_BUTTON_MIDDLE) button = 2;
      if (button >= 0) take(Input::buttonChange(button, down));
      break;
    }
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      // What the texture held is gone.
      if (texture_ != nullptr) SDL_DestroyTexture(texture_);
      texture_ = nullptr;
      dirtyWindow_ = true;
      break;
    default:
      break;
  }
}

void Window::handleWindowEvent(const SDL_WindowEvent& event) {
  switch (event.event) {
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_RESIZED:
      dirtyWindow_ = true;  // to be drawn again, all of it
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      // Keys and buttons let go elsewhere never come back up here.
      if (source_ == nullptr) {
        keyboard_.releaseAll();
        for (int button = 0; button < 3; ++button) take(Input::buttonChange(button, false));
        pointerMoves_.letGo();
        pointerKeys_.letGo();
      }
      focusLost_ = true;
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      focusLost_ = false;
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
      minimized_ = true;
      break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
      minimized_ = false;
      dirtyWindow_ = true;
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      dirtyWindow_ = true;
      [[fallthrough]];
    case SDL_WINDOWEVENT_MOVED: {
      // The window's own place, not the one full screen gives it.
      if (SDL_GetWindowFlags(window_) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MINIMIZED)) break;
      int w = 0, h = 0, x = 0, y = 0;
      SDL_GetWindowSize(window_, &w, &h);
      SDL_GetWindowPosition(window_, &x, &y);
      // The position asked for at start-up is the frame's, the window
      // manager's border and title bar included, while SDL reports the
      // picture's: without the frame taken off, the window would creep down
      // by its title bar at every start.
      int top = 0, left = 0;
      if (SDL_GetWindowBordersSize(window_, &top, &left, nullptr, nullptr) == 0) {
        x -= left;
        y -= top;
      }
      if (w < Settings::kMinWidth || h < Settings::kMinHeight) break;
      const bool moved = event.event == SDL_WINDOWEVENT_MOVED;
      if (w == settings_.width && h == settings_.height &&
          (!moved || (settings_.x == x && settings_.y == y))) {
        break;
      }
      settings_.width = w;
      settings_.height = h;
      if (moved) {
        settings_.x = x;
        settings_.y = y;
      }
      changed(kChangedGeometry);
      break;
    }
    default:
      break;
  }
  goAway(settings_.pauseWhenAway && (focusLost_ || minimized_));
}

void Window::changed(unsigned what) {
  unsaved_ |= what;
  // Geometry comes in bursts while the player drags: wait for the last.
  rememberAt_ = wall_->now() + (what == kChangedGeometry ? kSettleTime : 0);
}

void Window::say(const std::string& message) {
  SDL_SetWindowTitle(window_, (titleOf(title_, pointerKeys_.on()) + " - " + message).c_str());
  titleUntil_ = wall_->now() + kMessageTime;
}

void Window::toggleFullscreen() {
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  settings_.fullscreen = !full;
  dirtyWindow_ = true;
  changed(kChangedFullscreen);
}

void Window::changeVolume(int step, bool toggleMute) {
  if (toggleMute) {
    settings_.mute = !settings_.mute;
  } else {
    settings_.volume = std::clamp(settings_.volume + step, 0, 100);
    settings_.mute = false;
  }
  if (audio_ != nullptr) audio_->setVolume(settings_.volume, settings_.mute);
  say(settings_.mute ? std::string("sound off")
                     : "volume " + std::to_string(settings_.volume) + "%");
  changed(kChangedSound);
}

void Window::screenshot() {
  const auto& m = machine();
  const Picture picture = renderDisplay(m, blinkOn(pacer_.now()));
  std::string error;
  const Factors f = screenshotFactors(picture.width, picture.height, settings_.aspect);
  const auto saved = saveScreenshot(enlarge(picture, f), screenshotFolder(m.gameDirectory),
                                    std::time(nullptr), &error);
  if (saved) {
    say("saved " + saved->filename().string());
  } else {
    std::cerr << "pelkaronde: screenshot not saved: " << error << "\n";
    say("screenshot not saved");
  }
}

void Window::hostKey(WindowKey key) {
  switch (key) {
    case WindowKey::fullScreen:
      toggleFullscreen();
      break;
    case WindowKey::screenshot:
      screenshot();
      break;
    case WindowKey::softer:
      changeVolume(-kVolumeStep, false);
      break;
    case WindowKey::louder:
      changeVolume(kVolumeStep, false);
      break;
    case WindowKey::sound:
      changeVolume(0, true);
      break;
  }
}

void Window::handleKeyDown(const SDL_KeyboardEvent& key) {
  if (windowOwns(key.keysym)) {
    // The window's keys act once however long they are held.
    const std::optional<WindowKey> does = windowKey(key.keysym);
    if (key.repeat == 0 && does) hostKey(*does);
    return;
  }
  if (source_ != nullptr) return;
  keyboard_.keyDown(keyName(key.keysym.sym), key.keysym.scancode, keyMods(key.keysym.mod),
                    key.repeat != 0, pacer_.takingAt());
}

PointerGeometry Window::pointerGeometry() const {
  const SDL_Rect r = pictureRect();
  PointerGeometry g{Rect{r.x, r.y, r.w, r.h}, 0, 0, 0, 0};
  SDL_GetWindowSize(window_, &g.windowW, &g.windowH);
  outputSize(g.outputW, g.outputH);
  return g;
}

void Window::handleMotion(const SDL_MouseMotionEvent& motion) {
  const PointerGeometry g = pointerGeometry();
  const Point at{motion.x, motion.y};
  SDL_ShowCursor(overPicture(g, at) ? SDL_DISABLE : SDL_ENABLE);
  if (warpedTo_) {
    if (at == *warpedTo_) return;  // the program's own move coming back
    warpedTo_.reset();
  }
  if (source_ != nullptr) return;
  const Point units = driverUnits(g, at);
  take(Input::pointer(units.x, units.y));
}

Point Window::pointerAt() const {
  // Where the last move not yet delivered puts it, or where it is, as the
  // driver's limits hold it.
  const auto& mouse = machine().mouse;
  if (const auto moved = pacer_.lastTaken(Input::Kind::Pointer)) {
    return {std::clamp(moved->x, mouse.minX, std::max(mouse.minX, mouse.maxX)),
            std::clamp(moved->y, mouse.minY, std::max(mouse.minY, mouse.maxY))};
  }
  return {mouse.x, mouse.y};
}

void Window::pointerMovedByProgram() {
  // The player's pointer is taken along only while it is over this window.
  if (SDL_GetMouseFocus() != window_) return;
  const PointerGeometry g = pointerGeometry();
  if (g.outputW <= 0 || g.outputH <= 0) return;
  const auto& mouse = machine().mouse;
  const Point to = windowPoint(g, {mouse.x, mouse.y});
  warpedTo_ = to;
  SDL_WarpMouseInWindow(window_, to.x, to.y);
}

}  // namespace host::sdl
