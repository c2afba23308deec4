// Key events of a front end made into the PC's keys: character and scan
// codes as the BIOS keeps them, and the PC keyboard's own typematic repeat
// for the key held down (the toolkit's repeats, of keys and of their text,
// are not used). Each front end names its keys in these terms; the tables
// from names to PC codes are here, one for every front end.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "host/pc/frontend.hpp"

namespace host {

// The keys that type no text of their own, or that type something else
// with Ctrl or Alt held; everything else is `other` and comes as text.
enum class KeyName : std::uint8_t {
  other,
  enter,
  escape,
  backspace,
  tab,
  up,
  down,
  left,
  right,
  pageUp,
  pageDown,
  home,
  end,
  insert,
  remove,  // Delete
  // The keypad.
  padEnter,
  pad0,  // pad0 to pad9 in order
  pad9 = pad0 + 9,
  padPoint,
  padPlus,
  padMinus,
  padTimes,
  padDivide,
  // F1 to F12, the top row's digits and the letters, each in order.
  f1,
  f12 = f1 + 11,
  digit0,
  digit9 = digit0 + 9,
  letterA,
  letterZ = letterA + 25,
};

constexpr KeyName functionKey(int n) {  // F1 = 1
  return static_cast<KeyName>(static_cast<int>(KeyName::f1) + n - 1);
}
constexpr KeyName digitKey(int d) {
  return static_cast<KeyName>(static_cast<int>(KeyName::digit0) + d);
}
constexpr KeyName letterKey(char lower) {
  return static_cast<KeyName>(static_cast<int>(KeyName::letterA) + (lower - 'a'));
}
constexpr KeyName padDigitKey(int d) {
  return static_cast<KeyName>(static_cast<int>(KeyName::pad0) + d);
}

struct KeyMods {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;  // the left Alt only: the right one may be AltGr, which types
  bool numLock = false;
};

// The PC key of a key that types no text of its own: Enter, Escape,
// Backspace, Tab, the grey cursor and editing keys (character code E0h), the
// keypad, F1-F10 and Ctrl and Alt with letters. Character keys come as text.
std::optional<Key> keyForEvent(KeyName name, KeyMods mods);

class KeyboardInput {
 public:
  // type: where the keys typed go; by default the type-ahead buffer.
  explicit KeyboardInput(std::function<void(Key)> type = typeKey) : type_(std::move(type)) {}

  // Each delivers the keys it types into the type-ahead buffer (host::typeKey).
  // A key is known by its place on the keyboard for its release: what it
  // means (name) may change while it is down, when the layout changes.
  // `repeat`: the toolkit's own repeat of a key held down.
  void keyDown(KeyName name, int place, KeyMods mods, bool repeat, Nanos t);
  void keyUp(int place);
  void text(std::string_view utf8, Nanos t);
  // The front end lost the keyboard: no key is held any more.
  void releaseAll();
  // Types the repeats of the held key that are due by t.
  void repeat(Nanos t);
  // When the next repeat is due, kForever if none.
  Nanos nextRepeat() const { return nextRepeat_; }

  static constexpr int kNowhere = 0;  // the place of no key

 private:
  void hold(Key key, Nanos t);

  std::function<void(Key)> type_;
  int heldPlace_ = kNowhere;
  Key held_{};
  Nanos nextRepeat_ = kForever;
  bool toolkitRepeating_ = false;  // the toolkit repeats the key: its text is not typed
  bool swallowText_ = false;       // the key typed on its own: its text is not typed again
  bool awaitingText_ = false;      // a character key is down: its text is the key that repeats
};

}  // namespace host
