#include "host/kit/volume.hpp"

#include <algorithm>

namespace host {

float volumeLevel(int volume, bool mute) {
  if (mute) return 0;
  const float v = static_cast<float>(std::clamp(volume, 0, 100)) / 100.0f;
  return v * v;
}

}  // namespace host
