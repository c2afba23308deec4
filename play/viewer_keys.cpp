/*
 * Scans kViewerKeys in order: a named row matches by key name, an unnamed row by the typed
 * character.
 */
#include "play/viewer_keys.hpp"

namespace play {

std::optional<FilmKey> filmKey(const host::StageKey& key) {
  for (const ViewerKey& k : kViewerKeys) {
    const bool named = k.key != host::KeyName::other;
    if (named ? key.name == k.key : key.name == host::KeyName::other && key.typed == k.typed) {
      return k.does;
    }
  }
  return std::nullopt;
}

}  // namespace play
