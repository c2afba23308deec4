/*
 * Helpers for tests that run the built game end to end. gameDirectory makes a fresh folder holding
 * the data files. run writes a script into that folder and starts the runner through the shell,
 * sending its standard output and standard error to files in the same folder, and then reads them
 * back. number, text and numbers pull single values out of the flat JSON that the `state` action
 * writes, using one regex lookup. pixel reads a colour from a video image file after checking the
 * file is whole.
 */
#include "tests/support/play_support.hpp"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>

#include "host/pc/memory_image.hpp"

namespace play {

namespace fs = std::filesystem;

fs::path gameDirectory(const std::string& name) {
  const fs::path dir = fs::path(PELKARONDE_BINARY_DIR) / "test-output" / "play" / name;
  // The folder is emptied first so that no file from an earlier run can be mistaken for a new
  // output.
  fs::remove_all(dir);
  fs::create_directories(dir);
  for (const char* file : {"PELKAR.SCR", "PELKAR.HLP"}) {
    const fs::path from = fs::path(PELKARONDE_BINARY_DIR) / file;
    // A data file the build did not produce is left out rather than failing the copy.
    if (fs::exists(from)) fs::copy_file(from, dir / file);
  }
  return dir;
}

Run run(const fs::path& directory, const std::string& script) {
  writeFile(directory / "play.script", script);
  // The test's own folder holds everything: the game plays in it, with its
  // data, and the outputs go there.
  std::string command = "'";
  command += PELKARONDE_BINARY_DIR;
  const std::string folder = "'" + directory.string() + "'";
  command += "/pelkaronde-script' --user-dir " + folder + " --data-dir " + folder + " --output " +
             folder + " '" + (directory / "play.script").string();
  command += "' > '" + (directory / "out.txt").string();
  command += "' 2> '" + (directory / "err.txt").string() + "'";
  const int status = std::system(command.c_str());
  Run result;
  // A runner that did not exit normally, for example one killed by a signal, gets the exit code
  // -1.
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.output = readFile(directory / "out.txt");
  result.errors = readFile(directory / "err.txt");
  return result;
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void writeFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

namespace {

std::string raw(const std::string& json, const std::string& key) {
  // The key must be followed directly by a colon. The value is a quoted string without inner
  // quotes, a bracketed list without inner brackets, or a number, and the first match in the text
  // wins.
  const std::regex pattern("\"" + key + "\":(\"[^\"]*\"|\\[[^\\]]*\\]|[-0-9.eE+]+)");
  std::smatch match;
  if (!std::regex_search(json, match, pattern)) {
    throw std::runtime_error("no " + key + " in state " + json.substr(0, 80));
  }
  return match[1];
}

}  // namespace

long long number(const std::string& json, const std::string& key) {
  return std::stoll(raw(json, key));
}

std::string text(const std::string& json, const std::string& key) {
  const std::string value = raw(json, key);
  // Strips the surrounding quotes; no escapes are undone.
  return value.substr(1, value.size() - 2);
}

std::vector<long long> numbers(const std::string& json, const std::string& key) {
  std::string value = raw(json, key);
  std::vector<long long> result;
  // Strips the brackets and splits the rest at commas, so "[3,4]" gives 3 and 4 and "[]" gives an
  // empty vector.
  std::istringstream in(value.substr(1, value.size() - 2));
  std::string item;
  while (std::getline(in, item, ',')) result.push_back(std::stoll(item));
  return result;
}

int pixel(const std::string& video, int x, int y) {
  // A string shorter than a whole image throws instead of reading past its end.
  if (video.size() < host::kVideoImageFileBytes) throw std::out_of_range("no whole video image");
  return host::videoImagePixel(video, x, y);
}

}  // namespace play
