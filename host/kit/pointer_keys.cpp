/*
 * Turns key events into moves and left-button presses on PointerMoves while the keys are on. held_
 * keeps the keyboard places of keys taken down, so their releases are taken too. text() must
 * follow the key that typed it.
 */
#include "host/kit/pointer_keys.hpp"

#include <algorithm>

namespace host {

PointerKeys::PointerKeys(PointerMoves& moves, std::function<void(bool on)> toggled)
    : moves_(moves), toggled_(std::move(toggled)) {}

void PointerKeys::toggle() {
  on_ = !on_;
  if (toggled_) toggled_(on_);
}

bool PointerKeys::clicks(const PointerKey& key) {
  return key.space || key.name == KeyName::enter || key.name == KeyName::padEnter;
}

bool PointerKeys::text(std::string_view typed) {
  // The flag clears on every call, so at most one space is dropped after each Space.
  const bool space = spaceText_ && typed == " ";
  spaceText_ = false;
  return space;
}

bool PointerKeys::key(const PointerKey& key) {
  const bool f9 = key.name == kPointerKeysKey;
  const auto held = std::find(held_.begin(), held_.end(), key.place);
  if (!key.down) {
    // A release whose press was not taken goes to the game, except F9's, which is swallowed.
    if (held == held_.end()) return f9;
    held_.erase(held);
    if (clicks(key)) moves_.release();
    return true;
  }
  // Any new press ends a pending Space, so text() drops only the space that directly follows it.
  spaceText_ = false;
  if (f9) {
    if (!key.repeat) toggle();
    return true;
  }
  if (!on_ || key.mods.ctrl || key.mods.alt) return false;
  const int columns = key.name == KeyName::left ? -1 : key.name == KeyName::right ? 1 : 0;
  const int rows = key.name == KeyName::up ? -1 : key.name == KeyName::down ? 1 : 0;
  if (columns == 0 && rows == 0 && !clicks(key)) return false;
  spaceText_ = key.space;
  // A key held down moves or clicks once; the toolkit's repeats are taken
  // and dropped.
  if (key.repeat || held != held_.end()) return true;
  held_.push_back(key.place);
  if (clicks(key)) {
    moves_.press();
  } else {
    moves_.step(columns, rows);
  }
  return true;
}

}  // namespace host
