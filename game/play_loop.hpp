// Start-up and the play loop.
#pragma once

namespace game {

// Start-up: the graphics screen, the mouse, the pictures cut out of the
// start-up picture and its titles wiped.
void startUp();
// Asks whether the player needs instructions; true for Y.
bool askForInstructions();
// Clears the question from the playfield, ready for the first level.
void clearPlayfield();
// Runs the current level until the liquid has ended; each pass hands the key
// read (keyCode) to dispatchKey, which opens what the key asks for.
void playLoop(void (*dispatchKey)());

}  // namespace game
