// `pelkaronde-hall send`: a game sent to a hall from the desktop, and what
// became of it.
#pragma once

namespace hall {

// Runs `send [--name NAME] URL FILE` (its arguments after `send`); the exit
// status: 0 on the board, 1 refused or not taken, 2 a usage error.
int sendCommand(int argc, char** argv);

}  // namespace hall
