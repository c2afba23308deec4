// The volume as the player sets it, 0 to 100, in the window and on the page
// alike: the same default, and the same loudness for the same setting.
#pragma once

namespace host {

inline constexpr int kDefaultVolume = 60;

// The level of the sound for a volume (0 to 100; beyond, as at its ends):
// 1 plays at the mixer's full amplitude, falling with the square of the
// volume, so that the slider's lower half still tells small steps apart.
// Muted, nothing is heard whatever the volume.
float volumeLevel(int volume, bool mute);

}  // namespace host
