#include "game/keys_read.hpp"

#include <cstring>

namespace game {

std::string letterSet(std::span<const KeyRead> keys) {
  std::string set;
  for (const KeyRead& key : keys) {
    if (std::strlen(key.name) == 1) set += key.name;
  }
  return set;
}

}  // namespace game
