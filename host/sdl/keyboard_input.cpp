#include "host/sdl/keyboard_input.hpp"

#include "host/keys.hpp"

namespace host::sdl {
namespace {

constexpr Nanos kTypematicDelay = 500 * kMillisecond;   // the PC keyboard's default repeat
constexpr Nanos kTypematicPeriod = kSecond * 10 / 109;  // 10.9 keys a second
constexpr std::uint8_t kGrey = 0xE0;  // the BIOS's mark of the enhanced keyboard's grey keys

Key key(int character, int scan) {
  return Key{static_cast<std::uint8_t>(character), static_cast<std::uint8_t>(scan)};
}

// The grey cursor and editing keys.
std::optional<Key> greyKey(SDL_Keycode sym) {
  switch (sym) {
    case SDLK_UP:
      return key(kGrey, scan::kUp);
    case SDLK_DOWN:
      return key(kGrey, scan::kDown);
    case SDLK_LEFT:
      return key(kGrey, scan::kLeft);
    case SDLK_RIGHT:
      return key(kGrey, scan::kRight);
    case SDLK_PAGEUP:
      return key(kGrey, scan::kPageUp);
    case SDLK_PAGEDOWN:
      return key(kGrey, scan::kPageDown);
    case SDLK_HOME:
      return key(kGrey, scan::kHome);
    case SDLK_END:
      return key(kGrey, scan::kEnd);
    case SDLK_INSERT:
      return key(kGrey, scan::kInsert);
    case SDLK_DELETE:
      return key(kGrey, scan::kDelete);
    default:
      return std::nullopt;
  }
}

// The keypad: with Num Lock its digits and point, without it the cursor
// and editing keys of which the grey ones are twins (character code 0).
std::optional<Key> keypadKey(SDL_Keycode sym, bool numLock) {
  struct Pad {
    SDL_Keycode sym;
    char digit;
    int scan;
    bool cursor;  // has a cursor meaning without Num Lock
  };
  static constexpr Pad kPad[] = {
      {SDLK_KP_7, '7', scan::kHome, true},
      {SDLK_KP_8, '8', scan::kUp, true},
      {SDLK_KP_9, '9', scan::kPageUp, true},
      {SDLK_KP_4, '4', scan::kLeft, true},
      {SDLK_KP_5, '5', 76, false},
      {SDLK_KP_6, '6', scan::kRight, true},
      {SDLK_KP_1, '1', scan::kEnd, true},
      {SDLK_KP_2, '2', scan::kDown, true},
      {SDLK_KP_3, '3', scan::kPageDown, true},
      {SDLK_KP_0, '0', scan::kInsert, true},
      {SDLK_KP_PERIOD, '.', scan::kDelete, true},
  };
  for (const auto& p : kPad) {
    if (p.sym != sym) continue;
    if (numLock) return key(p.digit, p.scan);
    if (p.cursor) return key(0, p.scan);
    return std::nullopt;
  }
  switch (sym) {
    case SDLK_KP_MINUS:
      return key('-', 74);
    case SDLK_KP_PLUS:
      return key('+', 78);
    case SDLK_KP_MULTIPLY:
      return key('*', 55);
    case SDLK_KP_DIVIDE:
      return key('/', 53);
    default:
      return std::nullopt;
  }
}

std::optional<Key> letterWithModifier(SDL_Keycode sym, Uint16 mod) {
  if (sym < SDLK_a || sym > SDLK_z) return std::nullopt;
  const int scan = keyForCharacter(static_cast<unsigned char>(sym))->scan;
  if (mod & KMOD_LALT) return key(0, scan);                 // Alt: no character
  if (mod & KMOD_CTRL) return key(sym - SDLK_a + 1, scan);  // Ctrl: the control codes 1-26
  return std::nullopt;
}

}  // namespace

std::optional<Key> keyForEvent(SDL_Keycode sym, Uint16 mod) {
  const bool shift = (mod & KMOD_SHIFT) != 0, ctrl = (mod & KMOD_CTRL) != 0;
  const bool alt = (mod & KMOD_LALT) != 0;  // the right Alt may be AltGr, which types
  switch (sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return key(ctrl ? 10 : 13, scan::kEnter);
    case SDLK_ESCAPE:
      return key(27, scan::kEscape);
    case SDLK_BACKSPACE:
      return key(ctrl ? 127 : 8, scan::kBackspace);
    case SDLK_TAB:
      return key(shift ? 0 : 9, scan::kTab);
    default:
      break;
  }
  if (const auto grey = greyKey(sym)) return grey;
  if (sym >= SDLK_F1 && sym <= SDLK_F10) {
    // F1-F10 are 59-68; with Shift 84-93, Ctrl 94-103, Alt 104-113.
    const int base = alt ? 104 : ctrl ? 94 : shift ? 84 : scan::kF1;
    return key(0, base + (sym - SDLK_F1));
  }
  if (const auto pad = keypadKey(sym, (mod & KMOD_NUM) != 0)) return pad;
  if (alt && sym >= SDLK_0 && sym <= SDLK_9) {
    return key(0, sym == SDLK_0 ? 129 : 120 + (sym - SDLK_1));  // Alt with the top-row digits
  }
  return letterWithModifier(sym, mod);
}

void KeyboardInput::keyDown(SDL_Keycode sym, SDL_Scancode place, Uint16 mod, bool sdlRepeat,
                            Nanos t) {
  if (sdlRepeat) {
    sdlRepeating_ = true;  // the PC repeats the key itself
    return;
  }
  sdlRepeating_ = false;
  // The last key pressed is the one that repeats; any other key, even one
  // that types nothing, ends the repeat of the one before.
  heldPlace_ = place;
  nextRepeat_ = kForever;
  const auto pc = keyForEvent(sym, mod);
  // A key that typed here may still come as text (the keypad, Alt with a
  // letter): that text is not typed again.
  swallowText_ = pc.has_value();
  awaitingText_ = !pc.has_value();
  if (pc) {
    typeKey(*pc);
    hold(*pc, t);
  }
}

void KeyboardInput::keyUp(SDL_Scancode place) {
  sdlRepeating_ = false;
  if (place == heldPlace_) {
    nextRepeat_ = kForever;
    awaitingText_ = false;
  }
}

void KeyboardInput::text(const char* utf8, Nanos t) {
  if (sdlRepeating_ || swallowText_) {
    swallowText_ = false;
    return;
  }
  // Text that no key brought (an input method, a remapped key) types once:
  // no key up will ever end its repeat.
  for (const Key& k : keysForText(utf8)) {
    typeKey(k);
    if (awaitingText_) hold(k, t);
  }
  awaitingText_ = false;
}

void KeyboardInput::releaseAll() {
  heldPlace_ = SDL_SCANCODE_UNKNOWN;
  nextRepeat_ = kForever;
  sdlRepeating_ = false;
  swallowText_ = false;
  awaitingText_ = false;
}

void KeyboardInput::repeat(Nanos t) {
  while (t >= nextRepeat_) {
    typeKey(held_);
    nextRepeat_ += kTypematicPeriod;
  }
}

void KeyboardInput::hold(Key k, Nanos t) {
  held_ = k;
  nextRepeat_ = t + kTypematicDelay;
}

}  // namespace host::sdl
