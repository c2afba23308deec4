/*
 * Registers texts under two-byte handles for X commands: a new text is appended to a deque and
 * mapped to its 1-based position, and a repeated text finds its old handle.
 */
#include "services/music_references.hpp"

#include <deque>
#include <map>
#include <string_view>

#include "services/errors.hpp"
#include "services/music.hpp"

namespace services {
namespace {

constexpr std::string_view kOutOfStringSpace = "Out of string space";

// Handle h names texts[h - 1]; handle 0 names nothing.
std::deque<std::string> texts;
std::map<std::string, std::uint16_t> handles;

}  // namespace

std::string musicReference(const std::string& tune) {
  auto found = handles.find(tune);
  if (found == handles.end()) {
    // Handles stop at 0xFFFF, so each fits in two bytes and none wraps to 0.
    if (texts.size() >= 0xFFFF) fail(kOutOfStringSpace, "musicReference");
    texts.push_back(tune);
    found = handles.emplace(tune, static_cast<std::uint16_t>(texts.size())).first;
  }
  const std::uint16_t handle = found->second;
  // Low byte first: handle 258 gives bytes 3, 2, 1.
  return {kStringTypeCode, static_cast<char>(handle & 0xFF), static_cast<char>(handle >> 8)};
}

const std::string* referencedMusic(std::uint16_t handle) {
  if (handle == 0 || handle > texts.size()) return nullptr;
  return &texts[handle - 1];
}

void forgetMusicReferences() {
  texts.clear();
  handles.clear();
}

}  // namespace services
