// The browser front end: the game on a page, compiled to WebAssembly. Host
// time is kept by the same pacer as the window's (host/kit/pacer.hpp), on the
// page's clock, sleeping through Asyncify (which lets the page run
// meanwhile). The page's events come in through Emscripten's HTML5 API and
// reach the machine where the pacer lets input in, so a game in the page
// records and replays exactly as one in the window. The picture goes to a canvas when it changed,
// the speaker to Web Audio, and the player's files to the browser's own store.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "host/kit/controller_buttons.hpp"
#include "host/kit/controller_input.hpp"
#include "host/kit/game_folders.hpp"
#include "host/kit/key_events.hpp"
#include "host/kit/mixer.hpp"
#include "host/kit/pacer.hpp"
#include "host/kit/pause_clock.hpp"
#include "host/kit/pointer_grid.hpp"
#include "host/kit/pointer_keys.hpp"
#include "host/kit/pointer_map.hpp"
#include "host/kit/pointer_moves.hpp"
#include "host/kit/stage.hpp"
#include "host/pc/frontend.hpp"
#include "host/pc/render.hpp"
#include "host/web/dom_keys.hpp"

namespace host::web {

// Something the page told us, kept until a wait hands it to the host.
struct PageEvent {
  enum class Kind { keyDown, keyUp, typed, pointer, button, hidden, shown, blur, close };
  Kind kind = Kind::pointer;
  KeyName name = KeyName::other;
  KeyMods mods;
  int place = 0;
  bool repeat = false;
  std::string text;  // what a key types, if it types text
  Key key;           // the key a controller's button types
  int x = 0, y = 0;  // the pointer in driver units
  int button = 0;
  bool down = false;
  double wall = 0;  // the page's clock (ms) when it happened
};

class Browser final : public Stage {
 public:
  Browser();
  ~Browser() override;
  Browser(const Browser&) = delete;
  Browser& operator=(const Browser&) = delete;

  Nanos now() override { return pacer_.now(); }
  void sleepUntil(Nanos deadline, const std::function<bool()>& wake) override;
  void idle(Nanos deadline) override;

  // From the page's event handlers.
  void post(PageEvent event);
  // The page's sound started (after the player's first gesture).
  void startAudio(int sampleRate);
  // The sound follows the speaker again once the machine was reset.
  void reconnectAudio();
  // Fills a block; false once the sound has been silent Mixer::kRestAfter,
  // when the page may let it rest until the next entry.
  bool renderAudio(float* out, int frames);
  // Where the page last put the pointer (driver units).
  Point pointer() const { return pointer_; }
  // The game's grid, for the pointers that move a cell at a time.
  void setGrid(const PointerGrid& grid) { moves_.setGrid(grid); }
  // The mouse or a finger moved the pointer: what lies under it is the
  // player's to see.
  void pointerFromPage() { kitPointer_ = false; }
  // The pointer as the gamepads and the pointer keys move it.
  PointerMoves& moves() { return moves_; }

  // The page's gamepads (host/controller_input), each known by its index.
  ControllerInput& pads() { return pads_; }
  // The page looked at its gamepads: the sticks move the pointer for the
  // time of the page's clock since the last look.
  void padsLooked();

  // The pointer keys (host/pointer_keys): F9 (or the page's button) turns
  // them on and off.
  bool pointerKeys() const { return pointerKeys_.on(); }
  void togglePointerKeys() { pointerKeys_.toggle(); }
  // Takes a key of the page's keyboard (down or up) that the pointer keys
  // take; false for any other.
  bool pointerKey(const DomKey& key, std::string_view code, bool down, bool repeat);
  // The picture as it stands, at native size, for the page's test hook.
  const Picture& picture();

  // The page asks the program to close (as the window's close button does);
  // while a film is shown, the film is asked.
  void requestClose();
  // The sound silenced, or heard again (a film run up or paused).
  void hush(bool quiet);
  // The PC stands still, as while the tab is hidden, until the player's
  // first key or button, which only wakes it: a game reopened waits for
  // its player. The page's note is cleared then.
  void waitForPlayer();
  // The player is back without a key or button (a film asked for from the
  // page): the PC goes on at once, as after that first key.
  void playerIsBack();

  // ---- for replays watched and games resumed (host/stage.hpp) ----
  void setSource(InputSource* source) override { pacer_.setSource(source); }
  void setPace(Pace* pace) override;
  void restart() override;
  void holdStill(Nanos most) override;
  void setTitle(const std::string& title) override;
  void setKeyHook(std::function<bool(const StageKey&)> keys) override {
    keyHook_ = std::move(keys);
  }

 private:
  class Pacing;

  Nanos pacingClock(double wall) const;
  void take(const PageEvent& event);
  bool takeEvents(bool force);
  void sleepOnClock(Nanos target);
  void presentIfDue();
  // Tells the page when the screen that reads the keys has changed.
  void tellReading();
  // Tells the page the screen's words when they have changed.
  void tellWords();
  // Tells the page what lies in the cell under the pointer, when the kit
  // (the pointer keys, a controller) moved it last and that has changed.
  void tellPointer();
  // An entry for the speaker: the sound no longer rests.
  void wakeAudio();
  void present(bool blinkOn);
  // The host instant the next wait ends at the latest: `deadline`, or
  // sooner for a key's repeat, the cursor's blink or (with `frames`) a
  // picture to show.
  Nanos nextWake(Nanos deadline, bool frames) const;
  // Input of the gamepads and the pointer keys, posted as the page's own.
  void postKit(const Input& input);

  std::unique_ptr<Pacing> pacing_;
  Pacer pacer_;
  Pace* pace_ = nullptr;
  std::function<bool(const StageKey&)> keyHook_;
  double lastShownWall_ = -1e9;  // the page's clock (ms) at the last picture shown
  std::string title_;
  double startWall_ = 0;  // the page's clock (ms) at host time 0
  // Stops or restarts the page's clock at `wall` as the tab is hidden or
  // the game waits for its player.
  void stillIfAway(double wall);
  bool hidden_ = false;   // the tab is hidden
  bool waiting_ = false;  // for the player's first key or button
  PauseClock clock_;      // the page's clock since then, stopped while the tab is hidden
  double lastYield_ = 0;
  bool dozing_ = false;
  Nanos lastIdle_ = -kSecond;
  int idleRun_ = 0;
  std::deque<PageEvent> events_;
  KeyboardInput keyboard_{[this](Key key) { pacer_.take(Input::typed(key)); }};
  std::unique_ptr<Mixer> mixer_;
  Nanos quietFor_ = 0;  // how long the sound has been silent, in blocks made

  Point pointer_{320, 100};
  PointerMoves moves_;
  PointerKeys pointerKeys_;
  ControllerInput pads_;
  Nanos lastLook_ = -kSecond;
  // Which screen reads the keys, as the page was last told.
  const char* toldReading_ = nullptr;
  std::string toldWords_;    // the screen's words, as the page was last told
  bool kitPointer_ = false;  // the pointer keys or a controller moved the pointer last
  std::string toldPointer_;  // the cell under it, as the page was last told
  ShownPicture shownPicture_;
  Picture picture_;
};

// The page's clock (ms), by which the front end keeps host time, stamps
// the page's events and paces its pictures: the browser's own, or in the
// page's tests a clock that moves only while the program waits, as far as
// the test lets it (library.js).
double pageClock();

// The game's folders: the player's, kept in the browser's store for this
// page and read in before the program starts, and the data files packed
// with the build. A write to the player's folder is whole once the store
// holds it: the host's files flush each write (fsync), which Emscripten
// carries out by copying the folder to the store while the program waits.
GameFolders gameFolders();

// The page learns how the program ended: its status, or the report of the
// error that stopped it.
void programEnded(int status, const std::string& error);

}  // namespace host::web
