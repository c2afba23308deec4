// draw-icon DIR NAME SOURCE: draws the game's icon at every size of the
// desktop's icon theme as DIR/<N>x<N>/apps/NAME.png, and writes SOURCE, a C++
// file holding the window's icon (icon::windowIcon) at 64 x 64.
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <string>

#include "data/icon/icon.hpp"
#include "host/png.hpp"

namespace {

constexpr int kWindowIconSize = 64;

bool writeSource(const std::filesystem::path& path) {
  const host::Picture picture = icon::drawIcon(kWindowIconSize);
  std::ofstream out(path, std::ios::trunc);
  out << "// Drawn by draw-icon; do not edit.\n"
      << "#include \"data/icon/window_icon.hpp\"\n\n"
      << "namespace icon {\n\n"
      << "host::Picture windowIcon() {\n"
      << "  return host::Picture{" << picture.width << ", " << picture.height << ", {\n";
  out << std::hex << std::setfill('0');
  for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
    out << (i % 8 == 0 ? "    " : " ") << "0x" << std::setw(6) << picture.pixels[i] << ","
        << (i % 8 == 7 ? "\n" : "");
  }
  out << "  }};\n}\n\n}  // namespace icon\n";
  out.close();
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: draw-icon DIR NAME SOURCE\n";
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  for (const int size : icon::kSizes) {
    const std::string square = std::to_string(size) + "x" + std::to_string(size);
    const std::filesystem::path folder = dir / square / "apps";
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    std::string error;
    if (!host::writePng(folder / (std::string(argv[2]) + ".png"), icon::drawIcon(size), &error)) {
      std::cerr << "draw-icon: " << error << "\n";
      return 1;
    }
  }
  if (!writeSource(argv[3])) {
    std::cerr << "draw-icon: cannot write " << argv[3] << "\n";
    return 1;
  }
  return 0;
}
