// draw-icon DIR NAME SOURCE: draws the game's icon at every size of the
// desktop's icon theme as DIR/<N>x<N>/apps/NAME.png, and writes SOURCE, a C++
// file holding the window's icon (icon::windowIcon) at 64 x 64.
// draw-icon --web DIR: draws the web page's icons, DIR/icon-<N>.png at each
// size of its manifest and DIR/icon-maskable-<N>.png at the largest.
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <string>

#include "data/icon/icon.hpp"
#include "host/kit/png.hpp"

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

bool writeIcon(const std::filesystem::path& path, const host::Picture& picture) {
  std::string error;
  if (host::writePng(path, picture, &error)) return true;
  std::cerr << "draw-icon: " << error << "\n";
  return false;
}

int drawWebIcons(const std::filesystem::path& dir) {
  std::error_code ignored;
  std::filesystem::create_directories(dir, ignored);
  for (const int size : icon::kWebSizes) {
    if (!writeIcon(dir / ("icon-" + std::to_string(size) + ".png"), icon::drawIcon(size))) return 1;
  }
  // A launcher scales the one large maskable icon down as it needs.
  const int largest = std::end(icon::kWebSizes)[-1];
  return writeIcon(dir / ("icon-maskable-" + std::to_string(largest) + ".png"),
                   icon::maskableIcon(largest))
             ? 0
             : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--web") return drawWebIcons(argv[2]);
  if (argc != 4) {
    std::cerr << "usage: draw-icon DIR NAME SOURCE | draw-icon --web DIR\n";
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  for (const int size : icon::kSizes) {
    const std::string square = std::to_string(size) + "x" + std::to_string(size);
    const std::filesystem::path folder = dir / square / "apps";
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    if (!writeIcon(folder / (std::string(argv[2]) + ".png"), icon::drawIcon(size))) return 1;
  }
  if (!writeSource(argv[3])) {
    std::cerr << "draw-icon: cannot write " << argv[3] << "\n";
    return 1;
  }
  return 0;
}
