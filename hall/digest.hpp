// SHA-256, for naming what the hall is sent.
#pragma once

#include <string>
#include <string_view>

namespace hall {

// The SHA-256 of `bytes` in lower-case hexadecimal.
std::string sha256Hex(std::string_view bytes);

}  // namespace hall
