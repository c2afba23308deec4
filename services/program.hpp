// The program's own end, and what it shows of itself to play scripts.
#pragma once

#include <functional>
#include <string>

namespace services {

// Ends the program, returning the status to the operating system.
[[noreturn]] void endProgram(int status);

// Puts the services' own state as a freshly loaded program finds it: the
// music's tempo, length, octave and mode, the random generator's seed, no
// open files (files an earlier run left open are dropped, their old contents
// kept) and no music texts. Every program and the test helper call it as a
// run starts, after attaching the front end has reset the machine and its
// speaker.
void resetProgramState();

// Registers the function that describes the game's state as one JSON object.
void reportStateWith(std::function<std::string()> reporter);

}  // namespace services
