// A recording watched as a film, in the window or on the page: paused, sped
// up or slowed down, and taken to any instant. The program runs as in any
// replay, its input from the recording at its host instants; going back runs
// it again from its start on a fresh machine, and going to an instant runs
// host time up to it at once (the front end does not sleep meanwhile). The
// film stops at an instant as the simulation's script actions do, inside the
// wait that spans it, so what the front end shows there is the simulation's
// picture at that instant. Keys of the front end's own (the window's F11,
// F12) keep working.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/kit/game_folders.hpp"
#include "host/kit/stage.hpp"
#include "host/sim/script.hpp"
#include "host/sim/script_cursor.hpp"

namespace play {

// Where a recording's levels begin and where it ends, found by playing it
// once in the simulation; and, for a recording with checks, where the game
// parts ways with it, if it does (play/game_checks.hpp).
struct ReplayIndex {
  std::vector<host::Nanos> levelStarts;
  host::Nanos end = 0;
  std::string partsWays;  // "" when it goes with the recording to the end
};
// `entry` runs the program; the script's own scratch copy is used.
ReplayIndex indexReplay(const host::sim::Script& script, const std::function<void()>& entry);

// The film's speeds, in quarters of real time: 1/4x to 16x.
inline constexpr int kSpeeds[] = {1, 2, 4, 8, 16, 32, 64};
inline constexpr int kNormalSpeed = 2;  // index of 1x

// "2:13" for a host instant.
std::string clockText(host::Nanos t);
// What the title calls a recording: the table's row for one the game kept
// ("XDO 432 L2"), else its file name.
std::string replayName(const std::filesystem::path& file);

class ReplayViewer final : public host::InputSource {
 public:
  // `name`: what the title calls the recording.
  ReplayViewer(host::Stage& stage, const host::sim::Script& script, ReplayIndex index,
               std::string name);
  ~ReplayViewer() override;
  ReplayViewer(const ReplayViewer&) = delete;
  ReplayViewer& operator=(const ReplayViewer&) = delete;

  // Shows the recording until the player closes the viewer; returns the
  // program's exit status. Each run of the program attaches the stage
  // (which resets the machine), calls `prepare` to set the machine up, then
  // `play`, which runs the program and returns its status.
  int run(const std::function<void()>& prepare, const std::function<int()>& play);

  // Told whether the sound should be off: above 2x, paused, or running up.
  void onQuiet(std::function<void(bool)> quiet) { quiet_ = std::move(quiet); }
  // Told each time the film stands still at an instant (paused or ended).
  void onStand(std::function<void()> stood) { stood_ = std::move(stood); }

  host::Nanos nextAt(host::Nanos now) const override;
  void deliverNext() override;

  // The title as it reads now.
  std::string title() const;

 private:
  class Film;
  enum class Outcome { go, restart, close };

  bool key(const host::StageKey& key);
  void goTo(host::Nanos t);
  host::Nanos position() const;
  Outcome stand();
  void arrive(host::Nanos at);
  void setQuiet();
  void showTitle();

  host::Stage& stage_;
  ReplayIndex index_;
  std::string name_;
  std::unique_ptr<Film> film_;
  std::function<void(bool)> quiet_;
  std::function<void()> stood_;

  host::sim::ScriptCursor cursor_;  // the next action of the script
  host::Nanos stopAt_ = 0;          // the instant the film stops at next
  host::Nanos titleSecond_ = -1;    // the second of host time the title shows
  host::Nanos backTo_ = -1;         // going back: the program runs again up to here
  bool paused_ = false;             // stands still at the next stop
  bool standing_ = false;           // stands still now
  bool ended_ = false;              // stands at the recording's end
  bool closing_ = false;
  bool over_ = false;  // the program ended by itself
  int speed_ = kNormalSpeed;
};

// Shows `script` as a film on `stage` until the player closes it; returns
// the program's exit status. Each run of the program is on a fresh scratch
// copy of the game's folders with the player's files as the recording found
// them. `quiet` hears when the sound should be off; `reconnect` is called
// once the machine was reset, for the sound to follow the speaker again;
// `play` runs the program.
int watchFilm(host::Stage& stage, host::sim::Script& script, const host::GameFolders& folders,
              const std::string& name, const std::function<void(bool)>& quiet,
              const std::function<void()>& reconnect, const std::function<int()>& play);

}  // namespace play
