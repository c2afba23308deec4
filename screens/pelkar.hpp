// The program PELKAR: start-up, then level after level until it ends.
#pragma once

namespace screens {

// Program entry.
void PELKAR();

}  // namespace screens
