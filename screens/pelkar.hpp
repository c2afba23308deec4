// The program PELKAR: start-up, then level after level until it ends.
#pragma once

namespace screens {

// Program entry.
void PELKAR();
// The program as a fresh start of it runs: the state of every part of it
// as on a PC just switched on, then PELKAR. What every program and tool runs.
void startPELKAR();

}  // namespace screens
