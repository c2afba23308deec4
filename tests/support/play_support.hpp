// For tests that play the real program through the play-script runner: a
// fresh game directory with the delivered data, a run, and its results.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace play {

struct Run {
  int exitCode = 0;
  std::string output;  // the runner's standard output (its "ended: ..." line)
  std::string errors;  // its standard error
};

// A fresh, empty game directory under the build's test output, holding the
// start-up picture and the help text as the build delivers them.
std::filesystem::path gameDirectory(const std::string& name);

// Writes the script into the directory (as play.script) and runs it there:
// the game plays in the directory (--user-dir) and the outputs go into it.
Run run(const std::filesystem::path& directory, const std::string& script);

std::string readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, const std::string& bytes);

// Values of a flat JSON object as the `state` action writes it.
long long number(const std::string& json, const std::string& key);
std::string text(const std::string& json, const std::string& key);
std::vector<long long> numbers(const std::string& json, const std::string& key);

// Colour 0-3 of a pixel in a `video` memory-image file.
int pixel(const std::string& video, int x, int y);

}  // namespace play
