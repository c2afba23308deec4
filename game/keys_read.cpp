/*
 * Builds a wait's key set from the one-character names in a key table, and passes a screen's name
 * to the keyboard device.
 */
#include "game/keys_read.hpp"

#include <cstring>

#include "devices/keyboard.hpp"

namespace game {

std::string letterSet(std::span<const KeyRead> keys) {
  std::string set;
  for (const KeyRead& key : keys) {
    if (std::strlen(key.name) == 1) set += key.name;
  }
  return set;
}

void readingKeysOf(const ScreenKeys& screen) {
  devices::KEYSFOR(screen.screen);
}

}  // namespace game
