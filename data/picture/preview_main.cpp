// picture-preview DIR: pictures of the start-up picture for the eye, written as
// PNG files into DIR: picture.png (the file as drawn), startup.png (as the game
// shows it while the titles stand), play.png (a level in play, made of pieces
// cut out of the picture the way the game cuts them) and gameover.png.
#include <filesystem>
#include <iostream>

#include "data/picture/liquid_walk.hpp"
#include "data/picture/pieces.hpp"
#include "data/picture/startup_picture.hpp"
#include "host/kit/png.hpp"
#include "host/pc/render.hpp"
#include "host/sim/simulation.hpp"
#include "services/display.hpp"
#include "services/images.hpp"
#include "services/program.hpp"

namespace {

using services::ImageBuffer;
using namespace picture;

struct Pieces {
  ImageBuffer empty, pipes[8], starts[5], tiles[9];
};

ImageBuffer cut(int x, int y) {
  ImageBuffer image((services::imageBytes(25, 21) + 1) / 2);
  services::captureImage(x, y, x + 24, y + 20, image);
  return image;
}

Pieces cutPieces() {
  Pieces p;
  p.empty = cut(cellLeft(1), cellTop(1));
  for (int k = 1; k <= 7; ++k) p.pipes[k] = cut(pipeStripLeft(k), kStripTop);
  for (int d = 1; d <= 4; ++d) p.starts[d] = cut(startStripLeft(d), kStripTop);
  for (int t = 1; t <= 8; ++t) p.tiles[t] = cut(cellLeft(signColumn(t)), cellTop(kSignRow));
  return p;
}

void put(const ImageBuffer& image, int column, int row) {
  services::putImage(cellLeft(column), cellTop(row), image, services::kPutStore);
}

// What start-up does to the bottom strip before the titles are wiped.
void clearStrip(const Pieces& p) {
  for (int d = 1; d <= 4; ++d) {
    services::putImage(startStripLeft(d), kStripTop, p.empty, services::kPutStore);
  }
  for (int k : {1, 2, 3, 5, 6, 7}) {
    services::putImage(pipeStripLeft(k), kStripTop, p.empty, services::kPutStore);
  }
  services::drawLine(95, 175, 121, 197, 2, services::kFilledBox);
  for (int t = 1; t <= 8; ++t) put(p.empty, signColumn(t), kSignRow);
}

void shot(const std::filesystem::path& file) {
  std::string error;
  if (!host::writePng(file, host::renderDisplay(host::machine(), true), &error)) {
    std::cerr << error << "\n";
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: picture-preview DIR\n";
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  const auto outcome = host::sim::run([&] {
    services::resetProgramState();
    drawStartupPicture();
    shot(dir / "picture.png");
    const Pieces p = cutPieces();
    clearStrip(p);
    shot(dir / "startup.png");

    // A level in play: the board cleared, a start piece, a loop through a
    // cross, an obstacle, the queue and the status area, the liquid under way.
    for (int c = 1; c <= game::grid::kColumns; ++c) {
      for (int r = 1; r <= game::grid::kRows; ++r) put(p.empty, c, r);
    }
    services::drawLine(95, 175, 121, 197, 2, services::kFilledBox);
    const ImageBuffer obstacle = cut(96, 176);
    put(p.starts[2], 3, 4);
    put(p.pipes[1], 4, 4);
    put(p.pipes[3], 5, 4);
    put(p.pipes[5], 6, 4);
    put(p.pipes[7], 6, 5);
    put(p.pipes[6], 5, 5);
    put(p.pipes[2], 5, 3);
    put(p.pipes[4], 5, 2);
    put(p.pipes[1], 6, 2);
    put(p.pipes[1], 7, 2);
    put(p.pipes[5], 8, 2);
    put(p.pipes[2], 8, 3);
    put(p.pipes[1], 9, 6);
    put(obstacle, 9, 4);
    put(obstacle, 2, 7);
    put(obstacle, 11, 2);
    services::drawLine(150, 174, 319, 199, 2, services::kFilledBox);
    services::putImage(124, 176, p.pipes[3], services::kPutStore);
    services::putImage(68, 176, p.pipes[6], services::kPutStore);
    services::putImage(40, 176, p.pipes[1], services::kPutStore);
    services::putImage(12, 176, p.pipes[4], services::kPutStore);
    services::drawLine(123, 175, 149, 197, 3, services::kBox);
    for (int fill = 6; fill <= 60; fill += 6) {
      services::drawLine(2, fill + 59, 7, fill + 64, 2, services::kFilledBox);
    }
    Liquid liquid = startLiquid(cellLeft(3), cellTop(4), 2);
    runLiquid(liquid, 190);
    shot(dir / "play.png");

    for (int t = 1; t <= 8; ++t) put(p.tiles[t], t + 2, t <= 4 ? 3 : 5);
    shot(dir / "gameover.png");
  });
  if (outcome.exitCode != 0) std::cerr << outcome.error << "\n";
  return outcome.exitCode;
}
