/*
 * Runs the emulated PC's host side over one attached front end. Host time, the timer tick count
 * and the time of day are all derived from the front end's now(). Each wait first tells the wait
 * watchers and then goes to the front end. Input from any front end is told to input listeners and
 * then changes the machine's keyboard buffer or mouse state. A program ends by throwing
 * ProgramEnd, which runProgram turns into the exit status. Any call that needs the front end
 * throws logic_error until one is attached.
 */
#include "host/pc/host.hpp"

#include <algorithm>
#include <utility>

#include "host/pc/frontend.hpp"
#include "host/pc/speaker.hpp"

namespace host {
namespace {

constexpr Nanos kDay = 86'400 * kSecond;
__extension__ using Wide = __int128;  // products of host time and the timer's rate

FrontEnd* current = nullptr;
// -1 stands for no empty poll since the front end was attached.
Nanos lastEmptyPoll = -1;
std::function<std::string()> stateReporter;
Listeners<Nanos, Input> inputListeners;
Listeners<> waitWatchers;
Listeners<PointerUse> pointerWatchers;

void waitBegins() {
  waitWatchers.tell();
}

void tell(const Input& input) {
  // now() is asked only when someone listens, so input with no listener works even with no front
  // end attached.
  if (!inputListeners.empty()) inputListeners.tell(now(), input);
}

[[noreturn]] void noFrontEnd() {
  throw std::logic_error("no front end attached to the host");
}

FrontEnd& fe() {
  if (current == nullptr) noFrontEnd();
  return *current;
}

std::uint64_t ticks64() {
  const auto t = static_cast<Wide>(now());
  // Ticks are floor(now × kPitHz / (kTickDivisor × kSecond)), computed in 128 bits so the product
  // cannot overflow.
  return static_cast<std::uint64_t>(t * kPitHz / (kTickDivisor * kSecond));
}

}  // namespace

void attachFrontEnd(FrontEnd* frontEnd) {
  current = frontEnd;
  // Detaching with null resets nothing; any other front end starts from a reset machine, no poll
  // history, no state reporter and a reset speaker.
  if (frontEnd == nullptr) return;
  resetMachine();
  lastEmptyPoll = -1;
  stateReporter = nullptr;
  speaker::reset();
}

int runProgram(const std::function<void()>& entry) {
  try {
    entry();
    return 0;
  } catch (const ProgramEnd& end) {
    return end.status;
  }
}

Nanos now() {
  return fe().now();
}

std::uint32_t tickCount() {
  return static_cast<std::uint32_t>(ticks64());
}

Nanos tickStart(std::uint64_t k) {
  const auto num = static_cast<Wide>(k) * kTickDivisor * kSecond;
  // Rounds up, so the result is the first nanosecond at which ticks64 reads k, the inverse of the
  // floor in ticks64.
  return static_cast<Nanos>((num + kPitHz - 1) / kPitHz);
}

TimeOfDay timeOfDay() {
  Nanos t = (now() + machine().timeOfDayOffset) % kDay;
  // % keeps the dividend's sign, so a negative sum is moved into one day: t = -1 s becomes
  // 23:59:59.00.
  if (t < 0) t += kDay;
  const auto hundredths = t / (10 * kMillisecond);
  return TimeOfDay{static_cast<int>(hundredths / 360000), static_cast<int>(hundredths / 6000 % 60),
                   static_cast<int>(hundredths / 100 % 60), static_cast<int>(hundredths % 100)};
}

void setTimeOfDay(int hours, int minutes, int seconds) {
  const Nanos wanted = ((static_cast<Nanos>(hours) * 60 + minutes) * 60 + seconds) * kSecond;
  // Keep the sub-hundredth part of host time out of the reading, so that the
  // hundredths read 0 right after setting.
  const Nanos t = now();
  // Example: at now = 12.345678 s the dropped part is 5.678 ms, so the reading right away is
  // wanted + 0.005678 s, whose hundredths are 0.
  machine().timeOfDayOffset = wanted - (t - t % (10 * kMillisecond));
}

void sleepUntil(Nanos deadline, const std::function<bool()>& wake) {
  waitBegins();
  fe().sleepUntil(deadline, wake);
}

void waitTickChange(std::uint32_t from) {
  while (tickCount() == from) sleepUntil(tickStart(ticks64() + 1));
}

void waitScanLines(std::uint32_t n) {
  if (n == 0) return;
  waitBegins();
  fe().pace(static_cast<Nanos>(n) * kScanLine);
}

void emptyPoll() {
  // Two empty polls within pollInstant mean a loop that finds nothing, so the second idles up to a
  // millisecond. The first poll after attaching never idles.
  if (lastEmptyPoll >= 0 && now() - lastEmptyPoll <= fe().pollInstant()) {
    waitBegins();
    fe().idle(now() + kMillisecond);
  }
  lastEmptyPoll = now();
}

void waitForKey() {
  sleepUntil(kForever, [] { return !machine().keyboard.keys.empty(); });
}

void typeKey(Key key) {
  // A key is told even when the full buffer drops it, so a recording holds it and a replay drops
  // it the same way.
  tell(Input::typed(key));
  auto& keys = machine().keyboard.keys;
  if (keys.size() < KeyboardBuffer::kCapacity) {
    keys.push_back(key);
  } else {
    if (current != nullptr) speaker::bell();  // the buffer is full
  }
}

void movePointer(int x, int y) {
  auto& m = machine().mouse;
  // std::max keeps the upper bound at least the lower one, which std::clamp requires; when maxX is
  // below minX, minX is used.
  const int newX = std::clamp(x, m.minX, std::max(m.minX, m.maxX));
  const int newY = std::clamp(y, m.minY, std::max(m.minY, m.maxY));
  // A move that leaves the driver as it was changes nothing a replay could miss.
  if (newX == m.x && newY == m.y) return;
  // Listeners get the coordinates as given, before the limits, and only when the clamped position
  // changes.
  tell(Input::pointer(x, y));
  m.x = newX;
  m.y = newY;
}

void pressButton(int button, bool down) {
  auto& m = machine().mouse;
  // A button outside 0-2, or one already in the asked state, is ignored and not told.
  if (button < 0 || button > 2 || m.down[button] == down) return;
  tell(Input::buttonChange(button, down));
  // Presses are counted only on the way down.
  if (down) ++m.presses[button];
  m.down[button] = down;
}

void deliverInput(const Input& input) {
  switch (input.kind) {
    case Input::Kind::Key:
      typeKey(input.key);
      break;
    case Input::Kind::Pointer:
      movePointer(input.x, input.y);
      break;
    case Input::Kind::Button:
      pressButton(input.button, input.down);
      break;
    case Input::Kind::Close:
      // closeProgram throws, so control never falls out of this case.
      closeProgram();
  }
}

Subscription watchWaits(std::function<void()> watcher) {
  return waitWatchers.add(std::move(watcher));
}

Subscription watchPointerUse(std::function<void(PointerUse)> watcher) {
  return pointerWatchers.add(std::move(watcher));
}

void pointerUsed(PointerUse use) {
  if (!pointerWatchers.empty()) pointerWatchers.tell(use);
}

Subscription listenToInput(std::function<void(Nanos, const Input&)> listener) {
  return inputListeners.add(std::move(listener));
}

void closeProgram() {
  tell(Input::close());
  exitProgram(0);
}

void pointerMovedByProgram() {
  if (current != nullptr) current->pointerMovedByProgram();
}

void exitProgram(int status) {
  throw ProgramEnd{status};
}

RuntimeError::RuntimeError(std::string message_, std::string module_, std::string place_)
    : std::runtime_error(message_),
      message(std::move(message_)),
      module(std::move(module_)),
      place(std::move(place_)) {}

std::string RuntimeError::report() const {
  std::string padded = module;
  // The module name is padded with spaces to eight characters, and a longer name is kept whole.
  if (padded.size() < 8) padded.resize(8, ' ');
  return message + " in module " + padded + " at address " + place;
}

void runtimeError(std::string_view message, std::string_view module, std::string_view place) {
  throw RuntimeError(std::string(message), std::string(module), std::string(place));
}

void setStateReporter(std::function<std::string()> reporter) {
  stateReporter = std::move(reporter);
}

std::string reportState() {
  return stateReporter ? stateReporter() : std::string("{}");
}

}  // namespace host
