// The simulation front end: the program runs in virtual time, fed by a play
// script. Virtual time moves only through the program's waits, so a run
// never waits for real time and gives the same results on every machine.
#pragma once

#include <functional>
#include <string>

#include "host/pc/frontend.hpp"
#include "host/sim/script.hpp"

namespace host::sim {

struct Outcome {
  // 0 when the script ran to its end or the program ended; otherwise not 0
  // and `error` says why in one line.
  int exitCode = 0;
  std::string reason;  // for the runner's last line: "ended: <reason> at <ms> ms"
  std::string error;
  Nanos endedAt = 0;
  int programStatus = 0;  // the program's own exit status, when it ended
  // The script stopped the run (its end, its last action done, a quit, an
  // output that failed) before the program ended by itself.
  bool stopped = false;
  std::string state;  // the program's state at the end, as the `state` action writes it
};

class OutputFolder;

// Runs the program's entry point under the script, from a freshly reset
// machine. Outputs go into `outputs` when given (a folder already made and
// held), else into the script's output folder. The speaker keeps a record of
// its tones only when the script asks for them (Script::keepsTones).
Outcome run(const Script& script, const std::function<void()>& entry,
            OutputFolder* outputs = nullptr);
// A script that gives no input and lets up to a whole day of virtual time pass.
inline constexpr const char* kWholeDayScript = "end 86400000";

// Runs entry from a freshly reset machine under kWholeDayScript: for drawing
// or playing in the simulated PC.
Outcome run(const std::function<void()>& entry);

}  // namespace host::sim
