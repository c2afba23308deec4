// draw-picture FILE: draws the start-up picture and writes it as PELKAR.SCR.
#include <fstream>
#include <iostream>

#include "data/picture/startup_picture.hpp"
#include "host/pc/memory_image.hpp"

// Writes the start-up picture from picture::startupPictureFile to the one file named on the
// command line. A wrong argument count returns 2; a picture that is not exactly
// kVideoImageFileBytes long, or a file that fails to open or write (checked on the stream after
// close), returns 1.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: draw-picture FILE\n";
    return 2;
  }
  const std::string file = picture::startupPictureFile();
  if (file.size() != host::kVideoImageFileBytes) {
    std::cerr << "draw-picture: the picture could not be drawn\n";
    return 1;
  }
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out.write(file.data(), static_cast<std::streamsize>(file.size()));
  out.close();
  if (!out) {
    std::cerr << "draw-picture: cannot write " << argv[1] << "\n";
    return 1;
  }
  return 0;
}
