#include "host/sdl/window.hpp"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <string>
#include <thread>

#include "host/keys.hpp"
#include "host/render.hpp"

namespace host::sdl {
namespace {

constexpr Nanos kFramePeriod = kSecond / 60;
constexpr Nanos kIdleGap = 5 * kMillisecond;           // idle polls closer than this make a run
constexpr int kIdleRunToDoze = 50;                     // after this many the loop dozes
constexpr Nanos kDoze = 15 * kMillisecond;             // a doze, ended early by input
constexpr Nanos kBlinkHalfPeriod = 16 * kSecond / 60;  // the CGA blinks every 16 frames
constexpr Nanos kGatherPace = 2 * kMillisecond;        // shorter paces are gathered into one sleep

}  // namespace

Window::Window() : start_(std::chrono::steady_clock::now()) {
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    throw std::runtime_error(std::string("cannot open the display: ") + SDL_GetError());
  }
  window_ = SDL_CreateWindow("PELKARONDE", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 960, 720,
                             SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window_ == nullptr) {
    throw std::runtime_error(std::string("cannot open a window: ") + SDL_GetError());
  }
  SDL_SetWindowMinimumSize(window_, 320, 240);
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
  if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (renderer_ == nullptr) {
    throw std::runtime_error(std::string("cannot draw in the window: ") + SDL_GetError());
  }
  SDL_StartTextInput();
}

Window::~Window() {
  scaler_.release();
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

Nanos Window::localTimeOfDay() {
  const auto wall = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(wall);
  std::tm local{};
  localtime_r(&seconds, &local);
  const auto sub = std::chrono::duration_cast<std::chrono::nanoseconds>(
                       wall - std::chrono::system_clock::from_time_t(seconds))
                       .count();
  return ((static_cast<Nanos>(local.tm_hour) * 60 + local.tm_min) * 60 + local.tm_sec) * kSecond +
         sub;
}

Nanos Window::now() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() -
                                                              start_)
      .count();
}

void Window::idle(Nanos deadline) {
  // A loop that keeps finding nothing (a prompt, the pause) dozes until
  // input comes, looking at least every few milliseconds, instead of waking
  // a thousand times a second.
  const Nanos t = now();
  idleRun_ = t - lastIdle_ <= kIdleGap ? idleRun_ + 1 : 0;
  if (idleRun_ >= kIdleRunToDoze) {
    sleepUntil(std::max(deadline, t + kDoze), [this, t] { return lastEvent_ > t; });
  } else {
    sleepUntil(deadline, {});
  }
  lastIdle_ = now();
}

void Window::sleepUntil(Nanos deadline, const std::function<bool()>& wake) {
  for (;;) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) handle(event);
    Nanos t = now();
    keyboard_.repeat(t);
    if (wake && wake()) return;
    presentIfDue(t);
    t = now();
    if (t >= deadline) return;
    const Nanos until = nextWake(t, deadline);
    const Nanos gap = until - t;
    if (gap >= kMillisecond) {
      if (SDL_WaitEventTimeout(&event,
                               static_cast<int>(std::min<Nanos>(gap / kMillisecond, 1'000'000)))) {
        handle(event);
      }
    } else if (gap > 0) {
      std::this_thread::sleep_for(std::chrono::nanoseconds(gap));
    }
  }
}

Nanos Window::nextWake(Nanos t, Nanos deadline) const {
  Nanos until = std::min(deadline, keyboard_.nextRepeat());
  // While the picture may change, look again at the next frame.
  if (displayBlinks(machine())) {
    until = std::min(until, (t / kBlinkHalfPeriod + 1) * kBlinkHalfPeriod);
  }
  // A change not shown yet goes out with the next frame; the picture is only
  // compared when that frame would come before the wait ends anyway.
  const Nanos frame = lastLook_ + kFramePeriod;
  if (frame < until) {
    const bool blinkOn = (t / kBlinkHalfPeriod) % 2 == 0;
    if (dirtyWindow_ || pictureChanged(blinkOn)) until = frame;
  }
  return std::max(until, t);
}

void Window::pace(Nanos ns) {
  const Nanos t = now();
  paceTarget_ = std::max(paceTarget_, t) + ns;
  if (paceTarget_ - t >= kGatherPace) sleepUntil(paceTarget_, {});
}

bool Window::pictureChanged(bool blinkOn) const {
  const auto& m = machine();
  const auto& d = m.display;
  if (!shown_ || d.mode != shownDisplay_.mode) return true;
  if (d.mode == 1) return m.video != shownVideo_;
  return blinkOn != lastBlink_ || d.cursorRow != shownDisplay_.cursorRow ||
         d.cursorColumn != shownDisplay_.cursorColumn ||
         d.cursorVisible != shownDisplay_.cursorVisible ||
         std::memcmp(m.text.data(), shownText_.data(), shownText_.size()) != 0;
}

void Window::presentIfDue(Nanos t) {
  // At most one look at the picture a frame, however often the program wakes.
  if (t - lastLook_ < kFramePeriod) return;
  lastLook_ = t;
  const bool blinkOn = (t / kBlinkHalfPeriod) % 2 == 0;
  if (!dirtyWindow_ && !pictureChanged(blinkOn)) return;
  present(blinkOn);
}

SDL_Rect Window::pictureRect() const {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  // The largest 4:3 rectangle that fits, centred.
  int pw = w, ph = w * 3 / 4;
  if (ph > h) {
    ph = h;
    pw = h * 4 / 3;
  }
  return SDL_Rect{(w - pw) / 2, (h - ph) / 2, pw, ph};
}

void Window::present(bool blinkOn) {
  const auto& m = machine();
  const Picture picture = renderDisplay(m, blinkOn);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  scaler_.draw(renderer_, picture, pictureRect());
  SDL_RenderPresent(renderer_);
  shown_ = true;
  dirtyWindow_ = false;
  lastBlink_ = blinkOn;
  shownVideo_ = m.video;
  std::memcpy(shownText_.data(), m.text.data(), shownText_.size());
  shownDisplay_ = m.display;
}

void Window::handle(const SDL_Event& event) {
  lastEvent_ = now();
  switch (event.type) {
    case SDL_QUIT:
      exitProgram(0);
    case SDL_WINDOWEVENT:
      dirtyWindow_ = true;
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        // Keys and buttons let go elsewhere never come back up here.
        keyboard_.releaseAll();
        for (int button = 0; button < 3; ++button) pressButton(button, false);
      }
      break;
    case SDL_KEYDOWN:
      handleKeyDown(event.key);
      break;
    case SDL_KEYUP:
      keyboard_.keyUp(event.key.keysym.scancode);
      break;
    case SDL_TEXTINPUT:
      keyboard_.text(event.text.text, now());
      break;
    case SDL_MOUSEMOTION:
      handleMotion(event.motion);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const bool down = event.type == SDL_MOUSEBUTTONDOWN;
      if (event.button.button == SDL_BUTTON_LEFT) pressButton(0, down);
      if (event.button.button == SDL_BUTTON_RIGHT) pressButton(1, down);
      if (event.button.button == SDL_BUTTON_MIDDLE) pressButton(2, down);
      break;
    }
    default:
      break;
  }
}

void Window::handleKeyDown(const SDL_KeyboardEvent& key) {
  if (key.keysym.sym == SDLK_RETURN && (key.keysym.mod & KMOD_ALT) && key.repeat == 0) {
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    return;
  }
  keyboard_.keyDown(key.keysym.sym, key.keysym.scancode, key.keysym.mod, key.repeat != 0, now());
}

PointerGeometry Window::pointerGeometry() const {
  PointerGeometry g{pictureRect(), 0, 0, 0, 0};
  SDL_GetWindowSize(window_, &g.windowW, &g.windowH);
  SDL_GetRendererOutputSize(renderer_, &g.outputW, &g.outputH);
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
  const Point units = driverUnits(g, at);
  movePointer(units.x, units.y);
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

void Window::bell() {}

}  // namespace host::sdl
