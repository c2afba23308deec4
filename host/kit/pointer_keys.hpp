// The pointer keys, in the window and on the page alike: F9 turns them on
// and off. While on, the arrow keys move the pointer one grid cell a press
// and Space or Enter is the left button; those keys then do not reach the
// game, nor do they with Ctrl or Alt held (the front end's own keys, such as
// the window's Alt+Enter). Off, every key is the game's as before. Each
// front end names its keys in the terms of host/key_events.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "host/kit/key_events.hpp"
#include "host/kit/key_help.hpp"
#include "host/kit/pointer_moves.hpp"

namespace host {

// The key that turns them on and off, and its line of the help.
inline constexpr KeyName kPointerKeysKey = functionKey(9);
inline constexpr KeyHelp kPointerKeysHelp = {
    "F9", nullptr, false,
    "pointer keys on or off: the arrow keys move the pointer a cell, Space or Enter is "
    "the left button"};

// A key pressed or let go, as a front end tells it to the pointer keys.
struct PointerKey {
  KeyName name = KeyName::other;
  bool space = false;  // the space bar, which types text and has no name of its own
  int place = 0;       // where the key lies on the keyboard, for its release
  KeyMods mods;
  bool down = true;
  bool repeat = false;  // the toolkit's own repeat of a key held down
};

class PointerKeys {
 public:
  // toggled: told when they are turned on or off.
  PointerKeys(PointerMoves& moves, std::function<void(bool on)> toggled);

  bool on() const { return on_; }
  // On or off, as F9 does (a front end's own button for it).
  void toggle();
  // Takes a key of the pointer keys: true when taken, false when it is the
  // game's. A key taken down is taken up too, even after they were turned off.
  bool key(const PointerKey& key);
  // For a front end that tells the text a key types after the key: true for
  // the text of a Space taken, which is not typed.
  bool text(std::string_view typed);
  // The front end lost the keyboard: no key is held any more.
  void letGo() { held_.clear(); }

 private:
  static bool clicks(const PointerKey& key);

  PointerMoves& moves_;
  std::function<void(bool)> toggled_;
  bool on_ = false;
  std::vector<int> held_;   // places of the keys taken down, whose release is taken too
  bool spaceText_ = false;  // the text of a Space taken is not typed
};

}  // namespace host
