#include "host/web/browser.hpp"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <new>

#include "host/kit/cell_words.hpp"
#include "host/kit/controller_buttons.hpp"
#include "host/kit/controller_input.hpp"
#include "host/kit/pointer_grid.hpp"
#include "host/kit/pointer_map.hpp"
#include "host/kit/volume.hpp"
#include "host/pc/screen_words.hpp"
#include "host/pc/speaker.hpp"
#include "host/web/dom_keys.hpp"
#include "host/web/gamepad_buttons.hpp"

// The page's side (library.js).
extern "C" {
// The page's clock (ms), the one clock this side keeps host time by,
// stamps events with and paces pictures by: the browser's own for players;
// a test may put one in its place that moves only while the program waits
// (pelkaronde_wait).
double pelkaronde_now();
void pelkaronde_wait(double ms);
void pelkaronde_wake();
void pelkaronde_present(const std::uint32_t* pixels, int width, int height);
void pelkaronde_canvas_box(int* box);
void pelkaronde_gesture();
void pelkaronde_audio_hold(int hidden);
void pelkaronde_audio_wake();
void pelkaronde_mount(const char* folder);
void pelkaronde_ended(int status, const char* error);
void pelkaronde_pointer_keys(int on);
void pelkaronde_reading(const char* screen);
void pelkaronde_note(const char* text);
void pelkaronde_words(const char* text);
void pelkaronde_pointer_words(const char* text);
void pelkaronde_title(const char* title);
void pelkaronde_hush(int quiet);
}

namespace host::web {

// The pointer in driver units at a point of the page (CSS pixels).
Point pagePointUnits(double clientX, double clientY);
// The pointer moved, in driver units.
void postPointer(int x, int y);

namespace {

constexpr const char* kCanvas = "#canvas";    // the page's canvas
constexpr double kYieldEveryMs = 50;          // the page gets its turn at least this often
constexpr Nanos kIdleGap = 5 * kMillisecond;  // idle polls closer than this make a run
constexpr int kIdleRunToDoze = 50;            // after this many the loop dozes
constexpr Nanos kDoze = 15 * kMillisecond;    // a doze's sleeps are this much longer
constexpr double kHiddenWaitMs = 1000;        // while hidden, only an event wakes the program
constexpr double kFrameMs = 1000.0 / 60;      // a run up shows a picture at most this often

Browser* current = nullptr;

Nanos fromMs(double ms) {
  return static_cast<Nanos>(std::floor(ms * static_cast<double>(kMillisecond)));
}

double toMs(Nanos ns) {
  return static_cast<double>(ns) / static_cast<double>(kMillisecond);
}

EM_BOOL onKey(int type, const EmscriptenKeyboardEvent* e, void* /*user*/) {
  const DomKey key = domKey(e->key, e->code, static_cast<int>(e->location), e->shiftKey, e->ctrlKey,
                            e->altKey, e->metaKey);
  PageEvent event;
  event.kind = type == EMSCRIPTEN_EVENT_KEYDOWN ? PageEvent::Kind::keyDown : PageEvent::Kind::keyUp;
  event.name = key.name;
  event.mods = key.mods;
  event.place = domKeyPlace(e->code);
  event.repeat = e->repeat;
  if (key.typesText) event.text = e->key;
  event.wall = pelkaronde_now();
  if (type == EMSCRIPTEN_EVENT_KEYDOWN) pelkaronde_gesture();
  const bool typed = key.typesText || keyForEvent(key.name, key.mods).has_value();
  if (current->pointerKey(key, e->code, event.kind == PageEvent::Kind::keyDown, e->repeat)) {
    return EM_TRUE;
  }
  current->post(std::move(event));
  // The browser keeps its own keys: reloading, full screen, its tools, and
  // whatever is done with Ctrl or the system's key held.
  const bool browsers = key.name == functionKey(5) || key.name == functionKey(11) ||
                        key.name == functionKey(12) || e->ctrlKey || e->metaKey;
  return typed && !browsers;
}

Point pointerUnits(const EmscriptenMouseEvent* e) {
  return pagePointUnits(e->clientX, e->clientY);
}

// DOM buttons: 0 left, 1 middle, 2 right; the driver's: 0 left, 1 right, 2 middle.
int driverButton(unsigned short domButton) {
  return domButton == 1 ? 2 : domButton == 2 ? 1 : domButton;
}

EM_BOOL onMouse(int type, const EmscriptenMouseEvent* e, void* /*user*/) {
  const Point units = pointerUnits(e);
  current->pointerFromPage();
  postPointer(units.x, units.y);
  if (type == EMSCRIPTEN_EVENT_MOUSEMOVE || e->button > 2) return EM_FALSE;
  PageEvent press;
  press.kind = PageEvent::Kind::button;
  press.button = driverButton(e->button);
  press.down = type == EMSCRIPTEN_EVENT_MOUSEDOWN;
  press.wall = pelkaronde_now();
  if (press.down) pelkaronde_gesture();
  current->post(press);
  return type == EMSCRIPTEN_EVENT_MOUSEDOWN;
}

EM_BOOL onBlur(int /*type*/, const EmscriptenFocusEvent* /*e*/, void* /*user*/) {
  PageEvent event;
  event.kind = PageEvent::Kind::blur;
  event.wall = pelkaronde_now();
  current->post(event);
  return EM_FALSE;
}

EM_BOOL onVisibility(int /*type*/, const EmscriptenVisibilityChangeEvent* e, void* /*user*/) {
  PageEvent event;
  event.kind = e->hidden ? PageEvent::Kind::hidden : PageEvent::Kind::shown;
  event.wall = pelkaronde_now();
  current->post(event);
  return EM_FALSE;
}

void listen(bool on) {
  const auto key = on ? onKey : nullptr;
  const auto mouse = on ? onMouse : nullptr;
  const char* window = EMSCRIPTEN_EVENT_TARGET_WINDOW;
  const char* document = EMSCRIPTEN_EVENT_TARGET_DOCUMENT;
  emscripten_set_keydown_callback(window, nullptr, EM_TRUE, key);
  emscripten_set_keyup_callback(window, nullptr, EM_TRUE, key);
  // Presses count on the picture only; moves and releases anywhere.
  emscripten_set_mousedown_callback(kCanvas, nullptr, EM_TRUE, mouse);
  emscripten_set_mouseup_callback(document, nullptr, EM_TRUE, mouse);
  emscripten_set_mousemove_callback(document, nullptr, EM_TRUE, mouse);
  emscripten_set_blur_callback(window, nullptr, EM_TRUE, on ? onBlur : nullptr);
  emscripten_set_visibilitychange_callback(nullptr, EM_TRUE, on ? onVisibility : nullptr);
}

}  // namespace

Point pagePointUnits(double clientX, double clientY) {
  // The canvas is the picture, 4:3 at any size.
  int box[4];
  pelkaronde_canvas_box(box);
  const PointerGeometry g{Rect{0, 0, box[2], box[3]}, box[2], box[3], box[2], box[3]};
  return driverUnits(g, Point{static_cast<int>(std::floor(clientX)) - box[0],
                              static_cast<int>(std::floor(clientY)) - box[1]});
}

void postPointer(int x, int y) {
  PageEvent event;
  event.kind = PageEvent::Kind::pointer;
  event.x = x;
  event.y = y;
  event.wall = pelkaronde_now();
  current->post(event);
}

// The page's side of the pacing: its clock, its sleep and its events.
class Browser::Pacing final : public Pacer::Clock {
 public:
  explicit Pacing(Browser& browser) : b_(browser) {}
  Nanos reached() override {
    const Nanos read = b_.pacingClock(pelkaronde_now());
    return b_.pace_ != nullptr ? b_.pace_->reached(read, b_.pacer_.now()) : read;
  }
  // A pace of a film keeps its own time, and is held back itself.
  void holdBack(Nanos ns) override {
    if (b_.pace_ != nullptr) {
      b_.pace_->holdBack(ns);
    } else {
      b_.clock_.holdBack(ns);
    }
  }
  bool away() override { return b_.clock_.paused(); }
  void sleep(Nanos target) override { b_.sleepOnClock(target); }
  bool takeEvents(bool force) override { return b_.takeEvents(force); }
  void showFrame() override { b_.presentIfDue(); }
  Nanos nextRepeat() override { return b_.keyboard_.nextRepeat(); }
  void repeat(Nanos at) override { b_.keyboard_.repeat(at); }

 private:
  Browser& b_;
};

Browser::Browser()
    : pacing_(std::make_unique<Pacing>(*this)),
      pacer_(*pacing_, nullptr),
      startWall_(pelkaronde_now()),
      lastYield_(startWall_),
      moves_(
          [this](const Input& input) {
            postKit(input);
            if (input.kind == Input::Kind::Pointer) kitPointer_ = true;
          },
          [this] { return pointer_; }),
      pointerKeys_(moves_, [](bool on) { pelkaronde_pointer_keys(on ? 1 : 0); }),
      pads_(moves_, [this](Key key) { postKit(Input::typed(key)); }) {
  current = this;
  EmscriptenVisibilityChangeEvent visibility{};
  if (emscripten_get_visibility_status(&visibility) == EMSCRIPTEN_RESULT_SUCCESS &&
      visibility.hidden) {
    hidden_ = true;
    clock_.pause(true, 0);
  }
  listen(true);
}

Browser::~Browser() {
  listen(false);
  if (mixer_) speaker::connectAudio(false);
  current = nullptr;
}

void Browser::post(PageEvent event) {
  if (event.kind == PageEvent::Kind::pointer) pointer_ = Point{event.x, event.y};
  if (event.kind == PageEvent::Kind::blur || event.kind == PageEvent::Kind::hidden) {
    // The buttons are let go with the keys (take()); nothing holds them now.
    moves_.letGo();
    pointerKeys_.letGo();
  }
  events_.push_back(std::move(event));
  pelkaronde_wake();
}

Nanos Browser::pacingClock(double wall) const {
  return clock_.read(fromMs(wall - startWall_));
}

void Browser::waitForPlayer() {
  waiting_ = true;
  stillIfAway(pelkaronde_now());
}

void Browser::playerIsBack() {
  if (!waiting_) return;
  waiting_ = false;
  stillIfAway(pelkaronde_now());
  pelkaronde_note("");
}

void Browser::stillIfAway(double wall) {
  clock_.pause(hidden_ || waiting_, fromMs(wall - startWall_));
}

void Browser::take(const PageEvent& e) {
  const bool acts = e.kind == PageEvent::Kind::keyDown || e.kind == PageEvent::Kind::typed ||
                    (e.kind == PageEvent::Kind::button && e.down);
  if (waiting_ && acts) {
    // The player is back: the game goes on from the instant it stood at.
    // That key or tap only wakes it, so that no pipe is laid by it.
    waiting_ = false;
    stillIfAway(e.wall);
    pelkaronde_note("");
    return;
  }
  // Input comes in at the instant the page's clock had reached when it happened.
  pacer_.takingAt(std::max(pacer_.now(), pacingClock(e.wall)));
  if (keyHook_ && (e.kind == PageEvent::Kind::keyDown || e.kind == PageEvent::Kind::close)) {
    StageKey key;
    key.close = e.kind == PageEvent::Kind::close;
    key.name = e.name;
    key.typed = e.text.size() == 1 ? e.text[0] : 0;
    key.shift = e.mods.shift;
    key.repeat = e.repeat;
    if (keyHook_(key)) return;
  }
  switch (e.kind) {
    case PageEvent::Kind::close:
      pacer_.take(Input::close());
      break;
    case PageEvent::Kind::keyDown:
      keyboard_.keyDown(e.name, e.place, e.mods, e.repeat, pacer_.takingAt());
      if (!e.text.empty()) keyboard_.text(e.text, pacer_.takingAt());
      break;
    case PageEvent::Kind::keyUp:
      keyboard_.keyUp(e.place);
      break;
    case PageEvent::Kind::typed:
      pacer_.take(Input::typed(e.key));
      break;
    case PageEvent::Kind::pointer:
      pacer_.take(Input::pointer(e.x, e.y));
      break;
    case PageEvent::Kind::button:
      pacer_.take(Input::buttonChange(e.button, e.down));
      break;
    case PageEvent::Kind::hidden:
      // The PC stands still while nobody looks: host time, and the sound with it.
      hidden_ = true;
      stillIfAway(e.wall);
      pelkaronde_audio_hold(1);
      [[fallthrough]];
    case PageEvent::Kind::blur:
      // Keys and buttons let go elsewhere never come back up here.
      keyboard_.releaseAll();
      for (int button = 0; button < 3; ++button) pacer_.take(Input::buttonChange(button, false));
      break;
    case PageEvent::Kind::shown:
      hidden_ = false;
      stillIfAway(e.wall);
      pelkaronde_audio_hold(0);
      break;
  }
}

void Browser::sleepUntil(Nanos deadline, const std::function<bool()>& wake) {
  pacer_.sleepUntil(deadline, wake);
}

bool Browser::takeEvents(bool force) {
  // The page's handlers run only while the program yields: it does so now
  // and then even while it runs ahead of the clock or catches up.
  const double wall = pelkaronde_now();
  if (!force && wall - lastYield_ < kYieldEveryMs) return false;
  if (events_.empty() && wall - lastYield_ >= kYieldEveryMs) {
    pelkaronde_wait(0);
    lastYield_ = pelkaronde_now();
  }
  const std::size_t before = pacer_.taken();
  while (!events_.empty()) {
    const PageEvent event = std::move(events_.front());
    events_.pop_front();
    take(event);
  }
  return pacer_.taken() != before;
}

void Browser::sleepOnClock(Nanos target) {
  presentIfDue();
  const double wall = pelkaronde_now();
  // A film shows a picture at most once a frame of the page's clock
  // (presentIfDue): a picture held back by that wakes the wait once the
  // frame has gone by, never sooner, or the wait would end at once, again
  // and again, for a picture it may not show yet.
  const bool held = pace_ != nullptr && wall - lastShownWall_ < kFrameMs;
  const Nanos until = nextWake(target, !held);
  const Nanos read = pacingClock(wall);
  double ms = std::max(
      0.0, toMs(pace_ != nullptr ? pace_->until(until, read, pacer_.now()) : until - read));
  if (held && shownPicture_.changed(machine(), blinkOn(pacer_.now()))) {
    ms = std::min(ms, lastShownWall_ + kFrameMs - wall);
  }
  // A wait is of whole milliseconds, as the browser's timers are: one of a
  // few nanoseconds would end with the page's clock where it stood, again
  // and again (on the page tests' clock for ever).
  ms = std::ceil(ms);
  if (dozing_ && ms > 0) ms += toMs(kDoze);
  if (clock_.paused()) ms = kHiddenWaitMs;
  if (events_.empty()) pelkaronde_wait(ms);
  lastYield_ = pelkaronde_now();
  takeEvents(true);
}

void Browser::idle(Nanos deadline) {
  // A loop that keeps finding nothing (a prompt, the pause) sleeps longer
  // at a time; host time still moves by exactly what each poll costs, and
  // any event of the page wakes it at once.
  idleRun_ = pacer_.now() - lastIdle_ <= kIdleGap ? idleRun_ + 1 : 0;
  dozing_ = idleRun_ >= kIdleRunToDoze;
  sleepUntil(deadline, {});
  dozing_ = false;
  lastIdle_ = pacer_.now();
}

Nanos Browser::nextWake(Nanos deadline, bool frames) const {
  const Nanos now = pacer_.now();
  Nanos until = std::min(deadline, keyboard_.nextRepeat());
  if (displayBlinks(machine())) {
    until = std::min(until, nextBlink(now));
  }
  // A change not shown yet goes out with the next frame; the picture is only
  // compared when that frame would come before the wait ends anyway.
  const Nanos frame = lastLook_ + kFramePeriod;
  if (frames && frame < until && shownPicture_.changed(machine(), blinkOn(now))) until = frame;
  return std::max(until, now);
}

void Browser::presentIfDue() {
  // At most one look at the picture a frame, however often the program wakes;
  // a film running up shows one a frame of the page's clock.
  if (pacer_.now() - lastLook_ < kFramePeriod) return;
  if (pace_ != nullptr && pelkaronde_now() - lastShownWall_ < kFrameMs) return;
  lastLook_ = pacer_.now();
  tellReading();
  const bool blink = blinkOn(pacer_.now());
  if (shownPicture_.changed(machine(), blink)) present(blink);
}

void Browser::tellReading() {
  const char* reading = machine().keyboard.reading;
  if (reading == toldReading_) return;
  toldReading_ = reading;
  pelkaronde_reading(reading != nullptr ? reading : "");
}

void Browser::tellWords() {
  std::string words;
  for (const std::string& line : screenWords(machine())) words += line + "\n";
  if (words == toldWords_) return;
  toldWords_ = std::move(words);
  pelkaronde_words(toldWords_.c_str());
}

void Browser::tellPointer() {
  if (!kitPointer_) return;
  const auto& mouse = machine().mouse;
  const auto cell = cellUnder(moves_.grid(), Point{mouse.x, mouse.y});
  const std::string words = cell ? cellWords(machine(), moves_.grid(), *cell) : std::string();
  if (words.empty() || words == toldPointer_) return;
  toldPointer_ = words;
  pelkaronde_pointer_words(toldPointer_.c_str());
}

void Browser::present(bool blink) {
  const auto& m = machine();
  const Picture shown = renderDisplay(m, blink);
  pelkaronde_present(shown.pixels.data(), shown.width, shown.height);
  shownPicture_.shown(m, blink);
  tellWords();
  tellPointer();
  lastShownWall_ = pelkaronde_now();
}

void Browser::setPace(Pace* pace) {
  pace_ = pace;
  // The page's own clock goes on from host time as it is.
  clock_.holdBack(pacingClock(pelkaronde_now()) - pacer_.now());
}

void Browser::restart() {
  pacer_.restart();
  // The page's clock goes on from host time 0.
  clock_.holdBack(pacingClock(pelkaronde_now()));
  keyboard_.releaseAll();
  lastLook_ = -kSecond;
}

void Browser::holdStill(Nanos most) {
  // What the film came to is shown at once, then the page waits for events.
  const bool blink = blinkOn(pacer_.now());
  if (shownPicture_.changed(machine(), blink)) present(blink);
  if (events_.empty()) pelkaronde_wait(toMs(most));
  lastYield_ = pelkaronde_now();
  takeEvents(true);
}

void Browser::setTitle(const std::string& title) {
  if (title == title_) return;
  title_ = title;
  pelkaronde_title(title_.c_str());
}

void Browser::requestClose() {
  PageEvent event;
  event.kind = PageEvent::Kind::close;
  event.wall = pelkaronde_now();
  post(event);
}

void Browser::hush(bool quiet) {
  pelkaronde_hush(quiet ? 1 : 0);
}

const Picture& Browser::picture() {
  picture_ = renderDisplay(machine(), blinkOn(pacer_.now()));
  return picture_;
}

void Browser::startAudio(int sampleRate) {
  if (mixer_) return;
  // The mixer follows the device by the steady clock, not the page's: the
  // device plays in real time, whatever clock the page keeps.
  mixer_ = std::make_unique<Mixer>(sampleRate, [this] { return pacer_.publishedNow(); });
  // The page lets its sound rest while the speaker is quiet; an entry for
  // the speaker wakes it.
  speaker::connectAudio(true, [this] { wakeAudio(); });
}

void Browser::wakeAudio() {
  quietFor_ = 0;
  pelkaronde_audio_wake();
}

void Browser::reconnectAudio() {
  if (mixer_) speaker::connectAudio(true, [this] { wakeAudio(); });
}

bool Browser::renderAudio(float* out, int frames) {
  if (!mixer_) {
    std::fill(out, out + frames, 0.0f);
    return false;
  }
  mixer_->render(out, frames);
  const Nanos block = static_cast<Nanos>(frames) * kSecond / mixer_->sampleRate();
  quietFor_ = mixer_->silent() && !speaker::audioWaiting() ? quietFor_ + block : 0;
  return quietFor_ < Mixer::kRestAfter;
}

void Browser::postKit(const Input& input) {
  PageEvent event;
  event.wall = pelkaronde_now();
  switch (input.kind) {
    case Input::Kind::Pointer:
      postPointer(input.x, input.y);
      return;
    case Input::Kind::Button:
      event.kind = PageEvent::Kind::button;
      event.button = input.button;
      event.down = input.down;
      if (input.down) pelkaronde_gesture();
      break;
    case Input::Kind::Key:
      event.kind = PageEvent::Kind::typed;
      event.key = input.key;
      pelkaronde_gesture();
      break;
    case Input::Kind::Close:
      return;
  }
  post(event);
}

void Browser::padsLooked() {
  // A game waiting for its player takes the controller's buttons.
  pads_.tick(fromMs(pelkaronde_now()), hidden_);
}

bool Browser::pointerKey(const DomKey& key, std::string_view code, bool down, bool repeat) {
  PointerKey k;
  k.name = key.name;
  k.space = code == "Space";
  k.place = domKeyPlace(code);
  k.mods = key.mods;
  k.down = down;
  k.repeat = repeat;
  return pointerKeys_.key(k);
}

double pageClock() {
  return pelkaronde_now();
}

GameFolders gameFolders() {
  static const std::filesystem::path kPlayer = "/player";
  pelkaronde_mount(kPlayer.c_str());
  return GameFolders{PELKARONDE_WEB_DATA, kPlayer, false};
}

void programEnded(int status, const std::string& error) {
  pelkaronde_ended(status, error.c_str());
}

}  // namespace host::web

// Called by the page.
extern "C" {

EMSCRIPTEN_KEEPALIVE void pelkaronde_audio_begin(int sampleRate) {
  if (host::web::current != nullptr) host::web::current->startAudio(sampleRate);
}

// Fills the block; returns 0 once the speaker has been quiet long enough for
// the page to let its sound rest until the next entry.
EMSCRIPTEN_KEEPALIVE int pelkaronde_audio_render(float* out, int frames) {
  if (host::web::current != nullptr) return host::web::current->renderAudio(out, frames) ? 1 : 0;
  std::fill(out, out + frames, 0.0f);
  return 0;
}

// A key of the page's own (an on-screen key, the text field, a controller
// button), named as the DOM names it: `key` what it means, `code` where it
// lies. down: 1 pressed, 0 let go.
EMSCRIPTEN_KEEPALIVE void pelkaronde_page_key(const char* key, const char* code, int down) {
  if (host::web::current == nullptr) return;
  const std::string_view k = key, c = code;
  const host::web::DomKey named = host::web::domKey(k, c, 0, false, false, false, false);
  host::web::PageEvent event;
  event.kind = down ? host::web::PageEvent::Kind::keyDown : host::web::PageEvent::Kind::keyUp;
  event.name = named.name;
  event.mods = named.mods;
  event.place = host::web::domKeyPlace(c);
  if (named.typesText) event.text = k;
  event.wall = pelkaronde_now();
  if (down) pelkaronde_gesture();
  host::web::current->post(std::move(event));
}

// The pointer at a point of the page (CSS pixels, as a touch gives it).
EMSCRIPTEN_KEEPALIVE void pelkaronde_page_pointer_at(double clientX, double clientY) {
  if (host::web::current == nullptr) return;
  const host::Point units = host::web::pagePointUnits(clientX, clientY);
  host::web::current->pointerFromPage();
  host::web::postPointer(units.x, units.y);
}

// The pointer in the mouse driver's units (x 0-639, y 0-199).
EMSCRIPTEN_KEEPALIVE void pelkaronde_page_pointer(int x, int y) {
  if (host::web::current == nullptr) return;
  host::web::current->pointerFromPage();
  host::web::postPointer(std::clamp(x, 0, host::kDriverLast.x),
                         std::clamp(y, 0, host::kDriverLast.y));
}

// The pointer's button (0 left, 1 right, 2 middle) pressed or let go.
EMSCRIPTEN_KEEPALIVE void pelkaronde_page_button(int button, int down) {
  if (host::web::current == nullptr) return;
  host::web::PageEvent event;
  event.kind = host::web::PageEvent::Kind::button;
  event.button = std::clamp(button, 0, 2);
  event.down = down != 0;
  event.wall = pelkaronde_now();
  if (down) pelkaronde_gesture();
  host::web::current->post(event);
}

// Where the page last put the pointer, x * 65536 + y in driver units; after
// a move of `columns` and `rows` grid cells (-1, 0 or 1) when either is not 0.
EMSCRIPTEN_KEEPALIVE int pelkaronde_page_pointer_cell(int columns, int rows) {
  if (host::web::current == nullptr) return 0;
  host::Point at = host::web::current->pointer();
  if (columns != 0 || rows != 0) {
    host::web::current->moves().step(std::clamp(columns, -1, 1), std::clamp(rows, -1, 1));
    at = host::web::current->pointer();
  }
  return at.x * 65536 + at.y;
}

// What a controller's buttons do, from `controller-NAME = use` lines (the
// page keeps them in the browser); returns the warnings about bad lines,
// one a line.
EMSCRIPTEN_KEEPALIVE const char* pelkaronde_page_controller(const char* text) {
  static std::string told;
  try {
    std::vector<std::string> warnings;
    const host::ButtonUses uses = host::readButtonUses(text, "controller", warnings);
    if (host::web::current != nullptr) host::web::current->pads().setButtonUses(uses);
    told.clear();
    for (const std::string& w : warnings) told += w + "\n";
  } catch (const std::bad_alloc&) {
    return "controller: not enough memory to read the mapping; the buttons do as before\n";
  }
  return told.c_str();
}

// A gamepad's button, by its number in the standard mapping, pressed (1) or
// let go (0); `pad` is the gamepad's index. Those the game does not use do
// nothing.
EMSCRIPTEN_KEEPALIVE void pelkaronde_page_pad_button(int pad, int button, int down) {
  if (host::web::current == nullptr) return;
  const auto named = host::web::gamepadButton(button);
  if (named) host::web::current->pads().button(pad, *named, down != 0);
}

// Where a gamepad's left stick stands (-1 to 1, right and down positive).
EMSCRIPTEN_KEEPALIVE void pelkaronde_page_pad_stick(int pad, double x, double y) {
  if (host::web::current != nullptr) host::web::current->pads().stick(pad, x, y);
}

// A gamepad is gone: its buttons are let go.
EMSCRIPTEN_KEEPALIVE void pelkaronde_page_pad_gone(int pad) {
  if (host::web::current != nullptr) host::web::current->pads().gone(pad);
}

// The page looked at its gamepads: the sticks move the pointer for the
// time of the page's clock since it last did.
EMSCRIPTEN_KEEPALIVE void pelkaronde_page_pads_looked() {
  if (host::web::current != nullptr) host::web::current->padsLooked();
}

// Turns the pointer keys on or off (the page's button, as F9 does);
// returns whether they are on.
EMSCRIPTEN_KEEPALIVE int pelkaronde_page_pointer_keys() {
  if (host::web::current == nullptr) return 0;
  host::web::current->togglePointerKeys();
  return host::web::current->pointerKeys() ? 1 : 0;
}

// The level of the sound (0 to 1) for a volume of 0 to 100, muted (1) or
// not (0), as the window gives it; and the volume when the player set none.
EMSCRIPTEN_KEEPALIVE float pelkaronde_volume_level(int volume, int mute) {
  return host::volumeLevel(volume, mute != 0);
}
EMSCRIPTEN_KEEPALIVE int pelkaronde_volume_default() {
  return host::kDefaultVolume;
}

// The picture at native size: width, height, then the address of its
// pixels (0xRRGGBB each, row by row).
EMSCRIPTEN_KEEPALIVE const std::int32_t* pelkaronde_test_picture() {
  static std::int32_t answer[3];
  if (host::web::current == nullptr) return nullptr;
  const host::Picture& p = host::web::current->picture();
  answer[0] = p.width;
  answer[1] = p.height;
  answer[2] = static_cast<std::int32_t>(reinterpret_cast<std::uintptr_t>(p.pixels.data()));
  return answer;
}

// Where the mouse driver holds the pointer, x * 65536 + y in driver units:
// what reached the machine, whether or not the game has looked at it.
EMSCRIPTEN_KEEPALIVE int pelkaronde_test_pointer() {
  const auto& mouse = host::machine().mouse;
  return mouse.x * 65536 + mouse.y;
}

// The game's state as one JSON object, as the play-script runner writes it.
EMSCRIPTEN_KEEPALIVE const char* pelkaronde_test_state() {
  static std::string state;
  state = host::reportState();
  return state.c_str();
}
}
