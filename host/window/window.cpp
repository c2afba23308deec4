/*
 * Runs the machine in a resizable SDL window, keeping host time on a steady clock that starts when
 * the window is made. sleepUntil is the loop everything passes through: it drains SDL events into
 * key, text, mouse and window handling, types the held key again on the PC's typematic timing, and
 * shows a new picture at most once a frame, only when the display differs from what was last
 * shown. present records what it drew so that pictureChanged can compare against it. The picture
 * fills the largest centred 4:3 rectangle, and mouse positions map between it and 640 by 200
 * driver units both ways.
 */
#include "host/window/window.hpp"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <string>
#include <thread>

#include "host/keys.hpp"
#include "host/render.hpp"

namespace host::window {
namespace {

constexpr Nanos kFramePeriod = kSecond / 60;
constexpr Nanos kBlinkHalfPeriod = 16 * kSecond / 60;   // the CGA blinks every 16 frames
constexpr Nanos kTypematicDelay = 500 * kMillisecond;   // the PC keyboard's default repeat
// About 91.7 ms between repeats.
constexpr Nanos kTypematicPeriod = kSecond * 10 / 109;  // 10.9 keys a second
constexpr Nanos kGatherPace = 2 * kMillisecond;         // shorter paces are gathered into one sleep

// Keys without a character: their PC codes by SDL key. Grey keys of the
// enhanced keyboard come with character code E0h, as the BIOS keeps them.
std::optional<Key> specialKey(SDL_Keycode code) {
  switch (code) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return Key{13, scan::kEnter};
    case SDLK_ESCAPE:
      return Key{27, scan::kEscape};
    case SDLK_BACKSPACE:
      return Key{8, scan::kBackspace};
    case SDLK_TAB:
      return Key{9, scan::kTab};
    case SDLK_UP:
      return Key{0xE0, scan::kUp};
    case SDLK_DOWN:
      return Key{0xE0, scan::kDown};
    case SDLK_LEFT:
      return Key{0xE0, scan::kLeft};
    case SDLK_RIGHT:
      return Key{0xE0, scan::kRight};
    case SDLK_PAGEUP:
      return Key{0xE0, scan::kPageUp};
    case SDLK_PAGEDOWN:
      return Key{0xE0, scan::kPageDown};
    case SDLK_HOME:
      return Key{0xE0, scan::kHome};
    case SDLK_END:
      return Key{0xE0, scan::kEnd};
    case SDLK_INSERT:
      return Key{0xE0, scan::kInsert};
    case SDLK_DELETE:
      return Key{0xE0, scan::kDelete};
    default:
      break;
  }
  // F1 to F10 take consecutive scan codes from kF1, so F3 gives kF1 + 2; F11 and F12 give none.
  if (code >= SDLK_F1 && code <= SDLK_F10) {
    return Key{0, static_cast<std::uint8_t>(scan::kF1 + (code - SDLK_F1))};
  }
  return std::nullopt;
}

}  // namespace

Window::Window() : start_(std::chrono::steady_clock::now()) {
  // Nearest-pixel scaling keeps the enlarged picture sharp.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  // A full-screen window stays open when it loses focus instead of minimizing.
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
  // Falls back to the software renderer when no accelerated one can be made.
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
  if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (renderer_ == nullptr) {
    throw std::runtime_error(std::string("cannot draw in the window: ") + SDL_GetError());
  }
  // Character keys then arrive as SDL_TEXTINPUT and go through handleText.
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
  // Nanoseconds since local midnight: at 13:02:05.25 this is (13*60+2)*60+5 = 46925 seconds plus
  // the 0.25-second remainder in sub.
  return ((static_cast<Nanos>(local.tm_hour) * 60 + local.tm_min) * 60 + local.tm_sec) * kSecond +
         sub;
}

Nanos Window::now() {
  // Host time counts from the window's construction.
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() -
                                                              start_)
      .count();
}

void Window::sleepUntil(Nanos deadline, const std::function<bool()>& wake) {
  for (;;) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) handle(event);
    Nanos t = now();
    repeatKey(t);
    // The wake test comes after the events are drained, so a key just typed can end the wait at
    // once.
    if (wake && wake()) return;
    presentIfDue(t);
    // Time is read again because presenting may have taken a while.
    t = now();
    if (t >= deadline) return;
    const Nanos until = nextWake(t, deadline);
    const Nanos gap = until - t;
    // SDL_WaitEventTimeout takes whole milliseconds, so gaps under 1 ms sleep the thread instead.
    // An event that arrives sooner is handled, and the loop goes round again.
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
  // nextRepeat_ is kForever while no key repeats.
  Nanos until = std::min(deadline, nextRepeat_);
  // While the picture may change, look again at the next frame.
  if (displayBlinks(machine())) {
    // The next blink boundary. With a half period of about 266.7 ms, a time of 300 ms wakes at
    // about 533.3 ms.
    until = std::min(until, (t / kBlinkHalfPeriod + 1) * kBlinkHalfPeriod);
  }
  // A change not shown yet goes out with the next frame.
  const bool blinkOn = (t / kBlinkHalfPeriod) % 2 == 0;
  if (dirtyWindow_ || pictureChanged(blinkOn)) until = std::min(until, lastFrame_ + kFramePeriod);
  // A frame already overdue makes the wait end now, never in the past.
  return std::max(until, t);
}

void Window::pace(Nanos ns) {
  const Nanos t = now();
  // The target advances from its own last value, so paces of 0.5 ms add up until 2 ms are owed and
  // one sleep covers them. Once the target falls behind the clock, it restarts from now, and the
  // lag is never made up.
  paceTarget_ = std::max(paceTarget_, t) + ns;
  if (paceTarget_ - t >= kGatherPace) sleepUntil(paceTarget_, {});
}

bool Window::pictureChanged(bool blinkOn) const {
  const auto& m = machine();
  const auto& d = m.display;
  if (!shown_ || d.mode != shownDisplay_.mode) return true;
  // In mode 1 only the video buffer counts; otherwise the text, the cursor and the blink phase do.
  if (d.mode == 1) return m.video != shownVideo_;
  return blinkOn != lastBlink_ || d.cursorRow != shownDisplay_.cursorRow ||
         d.cursorColumn != shownDisplay_.cursorColumn ||
         d.cursorVisible != shownDisplay_.cursorVisible ||
         std::memcmp(m.text.data(), shownText_.data(), shownText_.size()) != 0;
}

void Window::presentIfDue(Nanos t) {
  // At most one picture per kFramePeriod, even when the display changes more often.
  if (t - lastFrame_ < kFramePeriod) return;
  const bool blinkOn = (t / kBlinkHalfPeriod) % 2 == 0;
  if (!dirtyWindow_ && !pictureChanged(blinkOn)) return;
  lastFrame_ = t;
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
  // Recording what was shown keeps pictureChanged false until the machine's display moves on.
  shown_ = true;
  dirtyWindow_ = false;
  lastBlink_ = blinkOn;
  shownVideo_ = m.video;
  std::memcpy(shownText_.data(), m.text.data(), shownText_.size());
  shownDisplay_ = m.display;
}

void Window::handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      exitProgram(0);
    case SDL_WINDOWEVENT:
      // Any window event, such as a resize or expose, forces a redraw at the next frame.
      dirtyWindow_ = true;
      break;
    case SDL_KEYDOWN:
      handleKeyDown(event.key);
      break;
    case SDL_KEYUP:
      // Only releasing the last key pressed stops the repeat.
      if (event.key.keysym.sym == heldCode_) nextRepeat_ = kForever;
      break;
    case SDL_TEXTINPUT:
      handleText(event.text.text);
      break;
    case SDL_MOUSEMOTION: {
      const SDL_Rect r = pictureRect();
      int outW = 0, outH = 0, winW = 0, winH = 0;
      SDL_GetRendererOutputSize(renderer_, &outW, &outH);
      SDL_GetWindowSize(window_, &winW, &winH);
      // Window points are scaled to output pixels, which differ on high-DPI screens, then into
      // driver units: px 960 in a 1440-wide picture at x 240 gives (960-240)*640/1440 = 320.
      const int px = winW > 0 ? event.motion.x * outW / winW : event.motion.x;
      const int py = winH > 0 ? event.motion.y * outH / winH : event.motion.y;
      const bool inside = px >= r.x && px < r.x + r.w && py >= r.y && py < r.y + r.h;
      // The system's cursor is hidden over the picture and shown around it.
      SDL_ShowCursor(inside ? SDL_DISABLE : SDL_ENABLE);
      if (r.w > 0 && r.h > 0) movePointer((px - r.x) * 640 / r.w, (py - r.y) * 200 / r.h);
      break;
    }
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
  // SDL's own repeats are dropped.
  if (key.repeat != 0) return;  // the PC's own typematic repeat is used instead
  const SDL_Keycode code = key.keysym.sym;
  // Alt+Enter toggles desktop full screen and never reaches the PC.
  if (code == SDLK_RETURN && (key.keysym.mod & KMOD_ALT)) {
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    return;
  }
  std::optional<Key> pc = specialKey(code);
  // Ctrl with a letter types its control code, 1 for A through 26 for Z, with the letter's scan
  // code.
  if (!pc && (key.keysym.mod & KMOD_CTRL) && code >= SDLK_a && code <= SDLK_z) {
    const auto letter = keyForCharacter(static_cast<unsigned char>(code));
    pc = Key{static_cast<std::uint8_t>(code - SDLK_a + 1), letter->scan};
  }
  // Any new key press stops the previous key's repeat, including a character key's, whose text
  // then starts its own repeat.
  heldCode_ = code;
  nextRepeat_ = kForever;
  if (!pc) return;  // a character key: its character comes as text input
  typeKey(*pc);
  held_ = *pc;
  nextRepeat_ = now() + kTypematicDelay;
}

void Window::handleText(const char* utf8) {
  // Characters of code page 437's ASCII half; others have no PC key here.
  for (const char* p = utf8; *p != 0; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    // Every byte of a multi-byte UTF-8 character is 0x80 or above, so non-ASCII characters are
    // dropped whole.
    if (c >= 0x80) continue;
    if (const auto key = keyForCharacter(c)) {
      typeKey(*key);
      held_ = *key;
      nextRepeat_ = now() + kTypematicDelay;
    }
  }
}

void Window::repeatKey(Nanos t) {
  // After a late wake, the missed repeats are typed together: 200 ms past nextRepeat_ types three
  // keys.
  while (t >= nextRepeat_) {
    typeKey(held_);
    nextRepeat_ += kTypematicPeriod;
  }
}

void Window::pointerMovedByProgram() {
  const SDL_Rect r = pictureRect();
  int outW = 0, outH = 0, winW = 0, winH = 0;
  SDL_GetRendererOutputSize(renderer_, &outW, &outH);
  SDL_GetWindowSize(window_, &winW, &winH);
  // Prevents dividing by zero before the renderer has a size.
  if (outW == 0 || outH == 0) return;
  const auto& mouse = machine().mouse;
  // The centre of the driver position's pixel, back in window coordinates.
  const int px = r.x + (2 * mouse.x + 1) * r.w / 1280;
  const int py = r.y + (2 * mouse.y + 1) * r.h / 400;
  SDL_WarpMouseInWindow(window_, px * winW / outW, py * winH / outH);
}

// The window makes no sound for the bell.
void Window::bell() {}

}  // namespace host::window
