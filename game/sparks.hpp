// Sparks: single pixels at random places inside a cell, as a blast, a dry
// pipe's penalty and the crumbling cells of the game-over sign show them.
#pragma once

namespace game {

// Sets one pixel at a random place inside the cell whose top left corner is
// (left, top): 1-22 pixels to the right and 1-18 down.
void spark(int left, int top, int colour);
// The same in white or cyan, drawn at random after the place.
void whiteOrCyanSpark(int left, int top);

}  // namespace game
