// Shared by the fuzz targets: a game directory of the target's own and a
// run of a piece of the program in the simulation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>

namespace fuzz {

// A fresh directory for this process under the system's temporary folder,
// made on the first call and the same on every later one.
const std::filesystem::path& workDirectory(std::string_view target);

// Aborts unless `message`, a reader's refusal, is one line of text that
// shows, never empty.
void checkMessage(const char* message);

void writeFile(const std::filesystem::path& path, const std::uint8_t* data, std::size_t size);

// Runs body as a freshly started program with the game directory given; a
// run-time error ends it as it would end the program. Files it leaves open
// are dropped.
void runInGame(const std::filesystem::path& directory, const std::function<void()>& body);

}  // namespace fuzz
