// The program's own end, and what it shows of itself to play scripts.
#pragma once

#include <functional>
#include <string>

namespace services {

// Ends the program, returning the status to the operating system.
[[noreturn]] void endProgram(int status);

// Registers the function that describes the game's state as one JSON object.
void reportStateWith(std::function<std::string()> reporter);

}  // namespace services
