// Writes pictures as PNG files, for play-script screenshots.
#pragma once

#include <filesystem>
#include <string>

#include "host/pc/render.hpp"

namespace host {

// An 8-bit RGB PNG of the picture, in memory; false when memory ran out.
bool encodePng(const Picture& picture, std::string& bytes);

// Writes an 8-bit RGB PNG; returns false with a reason if the file cannot be written.
bool writePng(const std::filesystem::path& path, const Picture& picture, std::string* error);

}  // namespace host
