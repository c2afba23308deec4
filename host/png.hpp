// Writes pictures as PNG files, for play-script screenshots.
#pragma once

#include <filesystem>

#include "host/render.hpp"

namespace host {

// Writes an 8-bit RGB PNG; returns false with a reason if the file cannot be written.
bool writePng(const std::filesystem::path& path, const Picture& picture, std::string* error);

}  // namespace host
