// pelkaronde on a web page: the game compiled to WebAssembly, in the
// browser front end. Every game is recorded, as in the window: the page asks
// for the recording so far (window.pelkaronde.recording()), a game that
// enters the table keeps its recording in the player's folder, and the game
// in progress is kept there too as it goes, so that a page reloaded or a tab
// the browser discarded continues it where it stopped. The page lists the
// kept recordings; any recording can be watched as a film with the window's
// viewer (window.pelkaronde.watch(text)), after which the game goes on. The
// page shows how the program ended.
//
// Memory grows with what the player hands in, up to the build's most: what
// needs more (std::bad_alloc) is told as a message, and the game goes on. A
// kept game that the page cannot go on with (too large, unreadable, or one
// whose last start never got as far as the game) is set aside in the
// player's folder for the player to download, and a new game begins: a page
// never reloads into the same fault.
#include <emscripten.h>
#include <emscripten/heap.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "game/keys_read.hpp"
#include "host/kit/pointer_keys.hpp"
#include "host/kit/settings_file.hpp"
#include "host/kit/wall_clock.hpp"
#include "host/pc/shown_text.hpp"
#include "host/sim/compact_recording.hpp"
#include "host/sim/recording_link.hpp"
#include "host/sim/script.hpp"
#include "host/web/browser.hpp"
#include "host/web/dom_keys.hpp"
#include "play/game_grid.hpp"
#include "play/game_start.hpp"
#include "play/recording.hpp"
#include "play/replay_viewer.hpp"
#include "play/resume.hpp"
#include "play/run_game.hpp"
#include "play/viewer_keys.hpp"

// The page's side (library.js).
extern "C" {
void pelkaronde_keep_files(double recorded);
void pelkaronde_note(const char* text);
int pelkaronde_start_trouble(char* out, int size);
void pelkaronde_started();
void pelkaronde_set_aside(const char* file, const char* why);
void pelkaronde_kept(const char* file);
}

namespace {

namespace fs = std::filesystem;

// The game in progress is copied to the browser's store this often at most
// while it changes (ms of the page's clock); the page copies it too when it
// is hidden or left.
constexpr double kKeepEveryMs = 2000;
// The kept recordings listed: at most this many.
constexpr std::size_t kMostListed = 64;
// The games set aside kept: at most this many, the oldest dropped first.
constexpr std::size_t kMostSetAside = 4;

host::web::Browser* browser = nullptr;
host::GameFolders folders;
play::GameRecording* recording = nullptr;

// A recording the page asked to watch, and what to call it.
struct Film {
  host::sim::Script script;
  std::string name;
};
std::optional<Film> asked;
// The page asked for a new game: the one in progress is not kept.
bool afresh = false;
// No game has been the player's yet since the page opened: one resumed now
// was left by an earlier page, and waits for its player.
bool reopening = true;

// What of the game in progress the browser's store holds.
std::size_t keptBytes = 0;
double keptWall = 0;

// Writes out what the recording holds; returns its size, which the page
// then copies to the store.
std::size_t flushGameInProgress() {
  recording->flush();
  keptBytes = recording->text().size();
  keptWall = host::web::pageClock();
  return keptBytes;
}

void keepGameInProgress() {
  if (recording == nullptr || recording->text().size() == keptBytes) return;
  if (host::web::pageClock() - keptWall < kKeepEveryMs) return;
  pelkaronde_keep_files(static_cast<double>(flushGameInProgress()));
}

// The recordings the game in progress has kept so far (it entered the
// table), each told to the page once: the page offers to send it to a hall
// of fame. Told at the program's next wait, with the table on the screen.
std::size_t keptTold = 0;

void tellKept() {
  if (recording == nullptr) return;
  const auto& kept = recording->kept();
  for (; keptTold < kept.size(); ++keptTold) {
    pelkaronde_kept(kept[keptTold].filename().string().c_str());
  }
}

fs::path keptFolder() {
  return folders.player / "replays";
}

// ---- games set aside ----

// Where the games the page could not go on with are kept for the player.
fs::path asideFolder() {
  return folders.player / "set-aside";
}

// A copy of the unfinished game, kept from the moment it is taken until the
// game is the player's again: what a start that fails on the way leaves.
fs::path resumingCopy() {
  return folders.player / "unfinished-copy.play";
}

bool isFile(const fs::path& file) {
  std::error_code error;
  return fs::is_regular_file(fs::symlink_status(file, error));
}

// What the program can have at most, in MiB, for the messages.
std::string mostMemory() {
  return std::to_string(emscripten_get_heap_max() >> 20) + " MiB";
}

std::string tooLarge() {
  return "it needs more memory than the page has (" + mostMemory() + ")";
}

// Copies `from` to `to` a block at a time (the page links no streams); false
// when it could not.
bool copyFile(const fs::path& from, const fs::path& to) {
  std::FILE* in = std::fopen(from.c_str(), "rb");
  if (in == nullptr) return false;
  std::FILE* out = std::fopen(to.c_str(), "wb");
  bool whole = out != nullptr;
  std::vector<char> block(whole ? 64 * 1024 : 0);
  while (whole) {
    const std::size_t got = std::fread(block.data(), 1, block.size(), in);
    if (got > 0 && std::fwrite(block.data(), 1, got, out) != got) whole = false;
    if (got < block.size()) {
      whole = whole && std::ferror(in) == 0;
      break;
    }
  }
  std::fclose(in);
  if (out != nullptr && std::fclose(out) != 0) whole = false;
  if (!whole) {
    std::error_code ignored;
    fs::remove(to, ignored);
  }
  return whole;
}

// Moves `file` into the set-aside folder as unfinished-DATE-TIME.play, the
// oldest beyond kMostSetAside dropped, and tells the page why (already
// shown escaped) and under what name.
void setAside(const fs::path& file, const std::string& why) {
  std::error_code error;
  const fs::path folder = asideFolder();
  fs::create_directories(folder, error);
  std::string failure;
  const std::string name = play::moveAside(file, folder, failure).filename().string();
  // Not kept aside, but not taken again either.
  if (name.empty()) fs::remove(file, error);
  std::vector<std::string> kept;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    const std::string found = entry.path().filename().string();
    if (found.starts_with("unfinished-") && found.ends_with(".play")) kept.push_back(found);
  }
  // The names sort by date: the oldest first.
  std::sort(kept.begin(), kept.end());
  for (std::size_t i = 0; i + kMostSetAside < kept.size(); ++i) {
    if (kept[i] != name) fs::remove(folder / kept[i], error);
  }
  pelkaronde_keep_files(0);
  pelkaronde_set_aside(name.c_str(), why.c_str());
}

// Before the first game: what the last start left, and whether the page
// found it ended in a fault (`trouble`, why, or ""). A game taken and never
// handed to the player is set aside after a fault, and goes on otherwise
// (the page was left while its recording ran up); the kept game is set
// aside after a fault, and when it is larger than a script is read.
void checkKeptGame(const std::string& trouble) {
  const fs::path game = play::unfinishedGame(folders.player);
  const fs::path copy = resumingCopy();
  std::error_code error;
  if (isFile(copy)) {
    if (isFile(game)) {
      fs::remove(copy, error);  // put back after it was taken: the copy is stale
    } else if (!trouble.empty()) {
      setAside(copy, trouble);
    } else {
      fs::rename(copy, game, error);
    }
  }
  if (!isFile(game)) return;
  if (!trouble.empty()) {
    setAside(game, trouble);
  } else if (fs::file_size(game, error) > host::sim::kMostScriptBytes) {
    setAside(game,
             "it is larger than " + std::to_string(host::sim::kMostScriptBytes >> 20) + " MiB");
  }
}

// Why the page does not trust the last start ("" when it does).
std::string startTrouble() {
  char why[512] = "";
  pelkaronde_start_trouble(why, sizeof why);
  return why[0] != '\0' ? host::shownText(why) : std::string();
}

// The game, resumed where it stopped when an unfinished one waits.
play::GameEnd playGame() {
  std::optional<play::TakenGame> resumed;
  const fs::path backup = resumingCopy();
  std::error_code ignored;
  if (isFile(play::unfinishedGame(folders.player))) {
    // Taking it removes it: a copy is kept until the game is the player's.
    const bool copied = copyFile(play::unfinishedGame(folders.player), backup);
    std::string why;
    try {
      resumed = play::takeUnfinishedGame(folders.player);
      // One that never got any input is only begun: a new one begins instead.
      if (resumed->script.actions.empty()) {
        resumed.reset();
      } else {
        pelkaronde_note(reopening ? "The game left unfinished waits where it stopped: tap or "
                                    "press a key to play on."
                                  : "The game left unfinished goes on.");
      }
    } catch (const std::bad_alloc&) {
      why = tooLarge();
    } catch (const std::exception& error) {
      why = host::shownText(error.what());
    }
    if (!why.empty()) {
      resumed.reset();
      if (copied) {
        setAside(backup, why);
      } else {
        const std::string told = "The game left unfinished could not be continued: " + why;
        pelkaronde_note(told.c_str());
      }
    }
    if (!resumed) fs::remove(backup, ignored);
  }
  std::optional<play::GameRecording> kept;
  std::optional<play::GameStart> start;
  const auto begin = [&kept, &backup](const std::optional<std::string>& continuing) {
    // The player's own files, also after a resumed game's replay.
    host::useGameFolders(folders);
    kept.emplace(std::nullopt, host::machine().gameDirectory,
                 std::function<void(const std::string&)>{}, play::unfinishedGame(folders.player),
                 continuing);
    recording = &*kept;
    keptBytes = 0;
    keptTold = 0;
    // The game is the player's: the start went well.
    std::error_code ignored;
    fs::remove(backup, ignored);
    pelkaronde_started();
    // A game reopened stands still until its player is back.
    if (continuing && reopening) browser->waitForPlayer();
    reopening = false;
  };
  play::GameRun run;
  run.before = [&] {
    // Each game's host time runs from 0, as its recording's instants do.
    browser->restart();
    browser->reconnectAudio();
    host::useGameFolders(folders);
    start.emplace(folders, std::move(resumed));
    start->start(
        *browser, [] { return host::localTimeOfDay() - browser->now(); }, begin);
  };
  run.after = [&] {
    if (kept) kept->finish(browser->now());
    tellKept();
    // Taken and never handed over: when the page left (or asked for a film)
    // while it ran up, it waits as it was for the next start; when it could
    // not go on, it is set aside, and a new game begins.
    const auto how = start ? start->end() : play::GameStart::Unfinished::none;
    if (how == play::GameStart::Unfinished::closed) {
      start->putBack();
      std::error_code ignored;
      if (isFile(play::unfinishedGame(folders.player))) fs::remove(backup, ignored);
    } else if (how == play::GameStart::Unfinished::failed) {
      setAside(backup, start->failure());
      afresh = true;
    }
    recording = nullptr;
    // The kept recordings and the end of the game in progress, in the store.
    pelkaronde_keep_files(0);
  };
  const host::Subscription keeping = host::watchWaits([] {
    keepGameInProgress();
    tellKept();
  });
  return play::runGame(*browser, run);
}

// Shows the film asked for until the player closes it. One that needs more
// memory than the page has is told, and the game goes on.
void watch(Film film) {
  try {
    play::watchFilm(
        *browser, film.script, folders, film.name, [](bool quiet) { browser->hush(quiet); },
        [] { browser->reconnectAudio(); }, [] { return play::playGame().status; });
  } catch (const std::bad_alloc&) {
    film = Film{};  // its memory back first
    const std::string told = "That recording cannot be watched: " + tooLarge() + ".";
    pelkaronde_note(told.c_str());
  }
  host::attachFrontEnd(nullptr);
  browser->hush(false);
  browser->setTitle("");
}

// The game stopped for want of memory: while its recording ran up, it is
// set aside and a new game begins (true); otherwise the program cannot go on.
bool setAsideOverrun() {
  recording = nullptr;
  host::attachFrontEnd(nullptr);
  if (!isFile(resumingCopy())) return false;
  setAside(resumingCopy(), tooLarge());
  return true;
}

// Asks for `film`: the game in progress stops (kept for going on after) or
// the film shown now closes. The player who asked is there: a game
// reopened no longer waits for a key, which would stop the film too.
const char* ask(Film film) {
  asked = std::move(film);
  browser->playerIsBack();
  browser->requestClose();
  return "";
}

// Watches the recording in `bytes` (called `name`), its text read by `read`;
// returns why it cannot be watched, or "" when the viewer opens. The page
// has checked the size before it copied the bytes here; they are checked
// again.
const char* watch(const char* bytes, double size, const char* name,
                  std::string (*read)(std::string bytes)) {
  static std::string told;
  if (browser == nullptr) return "the game is not running";
  try {
    if (!(size >= 0 && size <= static_cast<double>(host::sim::kMostScriptBytes) +
                                   static_cast<double>(host::sim::kCompactHeadBytes))) {
      throw host::sim::ScriptError("the recording is larger than 32 MiB");
    }
    const std::string text = read(std::string(bytes, static_cast<std::size_t>(size)));
    return ask(Film{host::sim::parseScript(text, folders.player), host::shownText(name)});
  } catch (const std::bad_alloc&) {
    asked.reset();
    told = tooLarge();
  } catch (const std::exception& error) {
    told = host::shownText(error.what());
  }
  return told.c_str();
}

// ---- links: a recording in the page's address, #watch=... ----
// The page deflates and inflates with the browser's own streams; the
// program lays out the compact form and reads and writes its letters
// (host/sim/recording_link.hpp). Each call below gives the page why it
// could not, or "" when it made bytes, which the page then copies from
// pelkaronde_made().

std::string made;

// `make` run into `made`, its refusal (or running out of memory) told.
template <typename Make>
const char* makeBytes(const Make& make) {
  static std::string told;
  made = std::string();  // the last call's bytes go first
  try {
    made = make();
    return "";
  } catch (const std::bad_alloc&) {
    told = tooLarge();
  } catch (const std::exception& error) {
    told = host::shownText(error.what());
  }
  return told.c_str();
}

}  // namespace

// Called by the page.
extern "C" {

// The text of this run's recording so far, and the host instant it has come
// to (ms), at which a line `at T shot ...` added to the recording shows the
// picture on the page now. The recording's own text, not a copy: a long
// game's is megabytes, and the page reads it before the program goes on.
EMSCRIPTEN_KEEPALIVE const char* pelkaronde_recording() {
  if (recording == nullptr) return "";
  recording->flush();  // the inputs of the wait's last instant too
  return recording->text().c_str();
}

EMSCRIPTEN_KEEPALIVE double pelkaronde_host_ms() {
  if (browser == nullptr) return 0;
  return static_cast<double>(browser->now()) / static_cast<double>(host::kMillisecond);
}

// The page is going away or hidden: what the recording holds goes to the
// file now; returns its size, for the page to copy it to the store.
EMSCRIPTEN_KEEPALIVE double pelkaronde_flush() {
  if (recording == nullptr) return 0;
  return static_cast<double>(flushGameInProgress());
}

// Watches the recording of `size` bytes at `text` (called `name`), a text
// of at most kMostScriptBytes.
EMSCRIPTEN_KEEPALIVE const char* pelkaronde_watch(const char* text, double size, const char* name) {
  return watch(text, size, name, [](std::string bytes) {
    if (bytes.size() > host::sim::kMostScriptBytes) {
      throw host::sim::ScriptError("the recording is larger than 32 MiB");
    }
    return bytes;
  });
}

// The latest layout of a compact recording the program reads: the page
// inflates those of layouts 1 to this, and hands the others over as they
// are, for the program to tell why not.
EMSCRIPTEN_KEEPALIVE int pelkaronde_compact_layout() {
  return host::sim::kCompactVersion;
}

// Watches a compact recording that the page has inflated (the browser's
// DecompressionStream does): its head (host/sim/compact_recording.hpp), then
// its body inflated, of at most kMostScriptBytes.
EMSCRIPTEN_KEEPALIVE const char* pelkaronde_watch_inflated(const char* bytes, double size,
                                                           const char* name) {
  return watch(bytes, size, name, [](std::string inflated) {
    const std::string_view all(inflated);
    return host::sim::inflatedRecordingText(
        all.substr(0, host::sim::kCompactHeadBytes),
        all.substr(std::min(all.size(), host::sim::kCompactHeadBytes)));
  });
}

// Watches a kept recording of the player's folder, by its file name.
EMSCRIPTEN_KEEPALIVE const char* pelkaronde_watch_kept(const char* file) {
  static std::string told;
  if (browser == nullptr) return "the game is not running";
  try {
    if (!host::sim::isPlainRelativeName(file) ||
        std::string_view(file).find('/') != std::string_view::npos) {
      throw std::runtime_error("no such recording");
    }
    const fs::path path = keptFolder() / file;
    return ask(Film{host::sim::loadScript(path), play::replayName(path)});
  } catch (const std::bad_alloc&) {
    asked.reset();
    told = tooLarge();
  } catch (const std::exception& error) {
    told = host::shownText(error.what());
  }
  return told.c_str();
}

// Ends the game in progress (or the film shown) for a new game.
EMSCRIPTEN_KEEPALIVE void pelkaronde_new_game() {
  if (browser == nullptr) return;
  afresh = true;
  asked.reset();
  browser->requestClose();
}

// The kept recordings, a line each: the file's name, a tab, what the table
// calls it ("XDO 432 L2"); the best scores first.
EMSCRIPTEN_KEEPALIVE const char* pelkaronde_recordings() try {
  static std::string list;
  struct Kept {
    std::string file, name;
    long score = 0;
  };
  std::vector<Kept> found;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(keptFolder(), error)) {
    const std::string file = entry.path().filename().string();
    if (!entry.is_regular_file(error) || !file.ends_with(".play") ||
        !host::sim::isPlainRelativeName(file)) {
      continue;
    }
    const std::string name = play::replayName(entry.path());
    const auto space = name.find(' ');
    long score = 0;
    if (space != std::string::npos) score = std::atol(name.c_str() + space + 1);
    found.push_back({file, name, score});
  }
  std::sort(found.begin(), found.end(), [](const Kept& a, const Kept& b) {
    return a.score != b.score ? a.score > b.score : a.file > b.file;
  });
  list.clear();
  for (std::size_t i = 0; i < found.size() && i < kMostListed; ++i) {
    list += found[i].file + "\t" + found[i].name + "\n";
  }
  return list.c_str();
} catch (const std::bad_alloc&) {
  return "";  // none listed rather than the program stopped
}

// The keys the page offers, one a line, made from the tables of the keys
// the game's screens read and of the viewer's keys:
//   strip TAB screen TAB name TAB word TAB DOM key TAB DOM code
//                                    a key a screen reads, in its order
//   play TAB name TAB what it does   the keys of play, for the help
//   film TAB label TAB DOM key TAB DOM code TAB what it does   the film bar
//   toggle TAB name                  the pointer keys' key
EMSCRIPTEN_KEEPALIVE const char* pelkaronde_keys() {
  static const std::string text = [] {
    std::string out;
    for (const game::ScreenKeys& screen : game::kScreenKeys) {
      for (const game::KeyRead& key : screen.keys) {
        const auto press = host::web::domPressOf(key.name);
        if (key.alternative || !press) continue;
        out += std::string("strip\t") + screen.screen + "\t" + key.name + "\t" + key.word + "\t" +
               press->key + "\t" + press->code + "\n";
      }
    }
    for (const game::KeyRead& key : game::kPlayKeys) {
      out += std::string("play\t") + key.name + "\t" + key.does + "\n";
    }
    for (const play::ViewerKey& key : play::kViewerKeys) {
      const auto press = host::web::domPressOf(key.name);
      if (*key.button == 0 || !press) continue;
      out += std::string("film\t") + key.button + "\t" + press->key + "\t" + press->code + "\t" +
             key.says + "\n";
    }
    out += std::string("toggle\t") + host::kPointerKeysHelp.key + "\n";
    return out;
  }();
  return text.c_str();
}

// ---- links ----

EMSCRIPTEN_KEEPALIVE const char* pelkaronde_made() {
  return made.data();
}

EMSCRIPTEN_KEEPALIVE double pelkaronde_made_size() {
  return static_cast<double>(made.size());
}

// The compact form of the recording of `size` bytes at `text` (a text of at
// most kMostScriptBytes), its body not deflated: the page deflates it.
EMSCRIPTEN_KEEPALIVE const char* pelkaronde_compact_inflated(const char* text, double size) {
  return makeBytes([text, size] {
    if (!(size >= 0 && size <= static_cast<double>(host::sim::kMostScriptBytes))) {
      throw host::sim::ScriptError("the recording is larger than 32 MiB");
    }
    return host::sim::inflatedCompactRecording(std::string(text, static_cast<std::size_t>(size)));
  });
}

// The link of the compact recording of `size` bytes at `compact`, on the
// page at `page`.
EMSCRIPTEN_KEEPALIVE const char* pelkaronde_link(const char* compact, double size,
                                                 const char* page) {
  return makeBytes([compact, size, page] {
    // A link longer than it may be is told by recordingLink.
    if (!(size >= 0 && size <= static_cast<double>(host::sim::kMostScriptBytes))) {
      throw host::sim::ScriptError("the recording is larger than 32 MiB");
    }
    return host::sim::recordingLink(std::string_view(compact, static_cast<std::size_t>(size)),
                                    page);
  });
}

// The compact recording that the link of `size` bytes at `link` carries.
EMSCRIPTEN_KEEPALIVE const char* pelkaronde_linked(const char* link, double size) {
  return makeBytes([link, size] {
    if (!(size >= 0 && size <= static_cast<double>(host::sim::kMostLinkBytes))) {
      throw host::sim::ScriptError("link: it is longer than 8 MiB, more than any link carries");
    }
    return host::sim::linkedCompact(std::string_view(link, static_cast<std::size_t>(size)));
  });
}

// Why `address` cannot be the address of a hall of fame the page sends
// games to, or "".
EMSCRIPTEN_KEEPALIVE const char* pelkaronde_hall_problem(const char* address) {
  static std::string told;
  told = host::hallAddressProblem(address);
  return told.c_str();
}

// What the program may have of memory at most, in bytes.
EMSCRIPTEN_KEEPALIVE double pelkaronde_memory_most() {
  return static_cast<double>(emscripten_get_heap_max());
}
}

int main() {
  play::GameEnd end;
  try {
    host::web::Browser page;
    browser = &page;
    page.setGrid(play::kGameGrid);
    folders = host::web::gameFolders();
    checkKeptGame(startTrouble());
    for (;;) {
      try {
        end = playGame();
      } catch (const std::bad_alloc&) {
        if (!setAsideOverrun()) throw;
        continue;
      }
      if (!asked && !afresh) break;
      // The game stopped for a film; it goes on from where it stopped after.
      while (asked) {
        Film film = std::move(*asked);
        asked.reset();
        watch(std::move(film));
      }
      if (afresh) {
        std::error_code ignored;
        fs::remove(play::unfinishedGame(folders.player), ignored);
        pelkaronde_keep_files(0);
        afresh = false;
      }
    }
  } catch (const std::bad_alloc&) {
    end.error = "the game " + tooLarge();
  } catch (const std::exception& failure) {
    end.error = failure.what();
  }
  browser = nullptr;
  host::web::programEnded(end.status, end.error);
  return end.status;
}
