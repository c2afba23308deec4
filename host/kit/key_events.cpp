#include "host/kit/key_events.hpp"

#include "host/pc/frontend.hpp"
#include "host/pc/keys.hpp"

namespace host {
namespace {

constexpr Nanos kTypematicDelay = 500 * kMillisecond;   // the PC keyboard's default repeat
constexpr Nanos kTypematicPeriod = kSecond * 10 / 109;  // 10.9 keys a second
constexpr std::uint8_t kGrey = 0xE0;  // the BIOS's mark of the enhanced keyboard's grey keys

Key key(int character, int scan) {
  return Key{static_cast<std::uint8_t>(character), static_cast<std::uint8_t>(scan)};
}

int index(KeyName name) {
  return static_cast<int>(name);
}

bool within(KeyName name, KeyName first, KeyName last) {
  return index(name) >= index(first) && index(name) <= index(last);
}

// The grey cursor and editing keys.
std::optional<Key> greyKey(KeyName name) {
  switch (name) {
    case KeyName::up:
      return key(kGrey, scan::kUp);
    case KeyName::down:
      return key(kGrey, scan::kDown);
    case KeyName::left:
      return key(kGrey, scan::kLeft);
    case KeyName::right:
      return key(kGrey, scan::kRight);
    case KeyName::pageUp:
      return key(kGrey, scan::kPageUp);
    case KeyName::pageDown:
      return key(kGrey, scan::kPageDown);
    case KeyName::home:
      return key(kGrey, scan::kHome);
    case KeyName::end:
      return key(kGrey, scan::kEnd);
    case KeyName::insert:
      return key(kGrey, scan::kInsert);
    case KeyName::remove:
      return key(kGrey, scan::kDelete);
    default:
      return std::nullopt;
  }
}

// The keypad: with Num Lock its digits and point, without it the cursor
// and editing keys of which the grey ones are twins (character code 0).
std::optional<Key> keypadKey(KeyName name, bool numLock) {
  struct Pad {
    char digit;
    int scan;
    bool cursor;  // has a cursor meaning without Num Lock
  };
  static constexpr Pad kDigits[] = {
      {'0', scan::kInsert, true},   {'1', scan::kEnd, true},  {'2', scan::kDown, true},
      {'3', scan::kPageDown, true}, {'4', scan::kLeft, true}, {'5', 76, false},
      {'6', scan::kRight, true},    {'7', scan::kHome, true}, {'8', scan::kUp, true},
      {'9', scan::kPageUp, true},
  };
  static constexpr Pad kPoint = {'.', scan::kDelete, true};
  const Pad* p = nullptr;
  if (within(name, KeyName::pad0, KeyName::pad9)) p = &kDigits[index(name) - index(KeyName::pad0)];
  if (name == KeyName::padPoint) p = &kPoint;
  if (p != nullptr) {
    if (numLock) return key(p->digit, p->scan);
    if (p->cursor) return key(0, p->scan);
    return std::nullopt;
  }
  switch (name) {
    case KeyName::padMinus:
      return key('-', 74);
    case KeyName::padPlus:
      return key('+', 78);
    case KeyName::padTimes:
      return key('*', 55);
    case KeyName::padDivide:
      return key('/', 53);
    default:
      return std::nullopt;
  }
}

std::optional<Key> letterWithModifier(KeyName name, KeyMods mods) {
  if (!within(name, KeyName::letterA, KeyName::letterZ)) return std::nullopt;
  const int letter = index(name) - index(KeyName::letterA);
  const int scan = keyForCharacter(static_cast<unsigned char>('a' + letter))->scan;
  if (mods.alt) return key(0, scan);            // Alt: no character
  if (mods.ctrl) return key(letter + 1, scan);  // Ctrl: the control codes 1-26
  return std::nullopt;
}

}  // namespace

std::optional<Key> keyForEvent(KeyName name, KeyMods mods) {
  switch (name) {
    case KeyName::enter:
    case KeyName::padEnter:
      return key(mods.ctrl ? 10 : 13, scan::kEnter);
    case KeyName::escape:
      return key(27, scan::kEscape);
    case KeyName::backspace:
      return key(mods.ctrl ? 127 : 8, scan::kBackspace);
    case KeyName::tab:
      return key(mods.shift ? 0 : 9, scan::kTab);
    default:
      break;
  }
  if (const auto grey = greyKey(name)) return grey;
  if (within(name, KeyName::f1, functionKey(10))) {
    // F1-F10 are 59-68; with Shift 84-93, Ctrl 94-103, Alt 104-113.
    const int base = mods.alt ? 104 : mods.ctrl ? 94 : mods.shift ? 84 : scan::kF1;
    return key(0, base + (index(name) - index(KeyName::f1)));
  }
  if (const auto pad = keypadKey(name, mods.numLock)) return pad;
  if (mods.alt && within(name, KeyName::digit0, KeyName::digit9)) {
    // Alt with the top-row digits: 1-9 are 120-128, 0 is 129.
    const int digit = index(name) - index(KeyName::digit0);
    return key(0, digit == 0 ? 129 : 119 + digit);
  }
  return letterWithModifier(name, mods);
}

void KeyboardInput::keyDown(KeyName name, int place, KeyMods mods, bool repeat, Nanos t) {
  if (repeat) {
    toolkitRepeating_ = true;  // the PC repeats the key itself
    return;
  }
  toolkitRepeating_ = false;
  // The last key pressed is the one that repeats; any other key, even one
  // that types nothing, ends the repeat of the one before.
  heldPlace_ = place;
  nextRepeat_ = kForever;
  const auto pc = keyForEvent(name, mods);
  // A key that typed here may still come as text (the keypad, Alt with a
  // letter): that text is not typed again.
  swallowText_ = pc.has_value();
  awaitingText_ = !pc.has_value();
  if (pc) {
    type_(*pc);
    hold(*pc, t);
  }
}

void KeyboardInput::keyUp(int place) {
  toolkitRepeating_ = false;
  if (place == heldPlace_) {
    nextRepeat_ = kForever;
    awaitingText_ = false;
  }
}

void KeyboardInput::text(std::string_view utf8, Nanos t) {
  if (toolkitRepeating_ || swallowText_) {
    swallowText_ = false;
    return;
  }
  // Text that no key brought (an input method, a remapped key) types once:
  // no key up will ever end its repeat.
  for (const Key& k : keysForText(utf8)) {
    type_(k);
    if (awaitingText_) hold(k, t);
  }
  awaitingText_ = false;
}

void KeyboardInput::releaseAll() {
  heldPlace_ = kNowhere;
  nextRepeat_ = kForever;
  toolkitRepeating_ = false;
  swallowText_ = false;
  awaitingText_ = false;
}

void KeyboardInput::repeat(Nanos t) {
  while (t >= nextRepeat_) {
    type_(held_);
    nextRepeat_ += kTypematicPeriod;
  }
}

void KeyboardInput::hold(Key k, Nanos t) {
  held_ = k;
  nextRepeat_ = t + kTypematicDelay;
}

}  // namespace host
