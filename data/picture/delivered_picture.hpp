// For tests: the start-up picture as the game is delivered with it, and the
// colours of its pixels.
#pragma once

#include <fstream>
#include <iterator>
#include <string>

#include "host/pc/memory_image.hpp"

namespace picture::testing {

inline std::string deliveredPictureFile() {
  std::ifstream in(PELKARONDE_SOURCE_DIR "/data/PELKAR.SCR", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The delivered picture's pixels; colour -1 off the screen or without a file.
class DeliveredPicture {
 public:
  DeliveredPicture() : file_(deliveredPictureFile()) {}
  bool loaded() const { return file_.size() >= host::kVideoImageFileBytes; }
  const std::string& file() const { return file_; }
  int colour(int x, int y) const {
    if (!loaded() || x < 0 || x >= host::kScreenWidth || y < 0 || y >= host::kScreenHeight) {
      return -1;
    }
    return host::videoImagePixel(file_, x, y);
  }

 private:
  std::string file_;
};

}  // namespace picture::testing
