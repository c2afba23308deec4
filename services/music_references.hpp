// The texts that X commands of music strings refer to.
#pragma once

#include <cstdint>
#include <string>

namespace services {

inline constexpr char kStringTypeCode = 3;

// The text registered under a handle by musicReference, or nullptr.
const std::string* referencedMusic(std::uint16_t handle);
// Forgets every registered text, as a freshly loaded program holds none.
void forgetMusicReferences();

}  // namespace services
