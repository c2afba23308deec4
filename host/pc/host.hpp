// What the services and device routines ask of the emulated PC: its time,
// its waits, and the end of the program. Everything that waits asks the host,
// which sleeps (window) or moves virtual time (simulation) meanwhile.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "host/pc/machine.hpp"
#include "host/pc/time.hpp"

namespace host {

// ---- time (host time itself: host/time.hpp) ----

// BIOS tick count: whole tick periods since the program started.
std::uint32_t tickCount();
// Host time at which tick count k begins.
Nanos tickStart(std::uint64_t k);

struct TimeOfDay {
  int hours = 0, minutes = 0, seconds = 0, hundredths = 0;
};
TimeOfDay timeOfDay();
// Moves only the host's time-of-day offset; hundredths become 0.
void setTimeOfDay(int hours, int minutes, int seconds);

// ---- waits ----

// Sleeps until host time reaches the deadline, or sooner once wake() is true
// (checked whenever input arrives). Input is taken and frames shown meanwhile.
void sleepUntil(Nanos deadline, const std::function<bool()>& wake = {});
// Returns once the tick count differs from the one given.
void waitTickChange(std::uint32_t from);
// A retrace wait: n scan lines of host time.
void waitScanLines(std::uint32_t n);
// A key or mouse poll that found nothing. Made again at the same host instant,
// it costs 1 ms, so tight polling loops move time on instead of spinning.
void emptyPoll();
// Sleeps until a key waits in the keyboard buffer.
void waitForKey();

// ---- the pointer ----

// The driver's position changed under program control (MOUSEPUT): the front
// end moves the host's pointer along.
void pointerMovedByProgram();

// How the program used the mouse driver: read its position (the position
// seen), set it (whatever it was is gone), bounded it (the position kept
// within new limits, so that where it was decides where it is), or read or
// cleared its press counts (the only way the program sees the buttons).
// Told to the watchers of watchPointerUse (host/pc/frontend.hpp) after the
// use.
enum class PointerUse { Read, Set, Bounded, Presses };
void pointerUsed(PointerUse use);

// ---- the end of the program ----

// Thrown to end the program: the front end closes and the process returns status.
struct ProgramEnd {
  int status = 0;
};
[[noreturn]] void exitProgram(int status);

// A fatal run-time error of the program: message, module and place.
struct RuntimeError : std::runtime_error {
  RuntimeError(std::string message, std::string module, std::string place);
  std::string message, module, place;
  // "<message> in module <module padded to 8> at address <place>"
  std::string report() const;
};
[[noreturn]] void runtimeError(std::string_view message, std::string_view module,
                               std::string_view place);

// ---- the game's state, for the play-script runner ----

// The game registers a function that describes its state as one JSON object.
void setStateReporter(std::function<std::string()> reporter);
std::string reportState();

}  // namespace host
