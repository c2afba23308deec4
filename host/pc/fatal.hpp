// How a fatal run-time error shows on the text screen.
#pragma once

#include "host/pc/host.hpp"

namespace host {

// Writes the error report and "Hit any key to return to system" on the text
// screen, as the original run-time library did.
void showRuntimeError(const RuntimeError& error);

}  // namespace host
