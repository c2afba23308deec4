// How the game draws its random numbers.
#pragma once

namespace game {

// Reseeds the generator from the seconds field of the time of day (0..59).
void reseedFromSeconds();
// floor(n x r) + k for the generator's next r: a whole number from k to k + n - 1.
int drawNumber(int n, int k);

}  // namespace game
