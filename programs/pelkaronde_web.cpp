// pelkaronde on a web page: the game compiled to WebAssembly, in the
// browser front end. Every game is recorded, as in the window: the page asks
// for the recording so far (window.pelkaronde.recording()), a game that
// enters the table keeps its recording in the player's folder, and the game
// in progress is kept there too as it goes, so that a page reloaded or a tab
// the browser discarded continues it where it stopped. The page lists the
// kept recordings; any recording can be watched as a film with the window's
// viewer (window.pelkaronde.watch(text)), after which the game goes on. The
// page shows how the program ended.
#include <emscripten.h>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/shown_text.hpp"
#include "host/sim/scratch.hpp"
#include "host/sim/script.hpp"
#include "host/wall_clock.hpp"
#include "host/web/browser.hpp"
#include "programs/game_grid.hpp"
#include "programs/recording.hpp"
#include "programs/replay_viewer.hpp"
#include "programs/resume.hpp"
#include "programs/run_game.hpp"

// The page's side (library.js).
extern "C" {
void pelkaronde_keep_files(double recorded);
void pelkaronde_note(const char* text);
}

namespace {

namespace fs = std::filesystem;

// The game in progress is copied to the browser's store this often at most
// while it changes (ms of the page's clock); the page copies it too when it
// is hidden or left.
constexpr double kKeepEveryMs = 2000;
// The kept recordings listed: at most this many.
constexpr std::size_t kMostListed = 64;

host::web::Browser* browser = nullptr;
host::GameFolders folders;
programs::GameRecording* recording = nullptr;

// A recording the page asked to watch, and what to call it.
struct Film {
  host::sim::Script script;
  std::string name;
};
std::optional<Film> asked;
// The page asked for a new game: the one in progress is not kept.
bool afresh = false;

// What of the game in progress the browser's store holds.
std::size_t keptBytes = 0;
double keptWall = 0;

// Writes out what the recording holds; returns its size, which the page
// then copies to the store.
std::size_t flushGameInProgress() {
  recording->flush();
  keptBytes = recording->text().size();
  keptWall = emscripten_get_now();
  return keptBytes;
}

void keepGameInProgress() {
  if (recording == nullptr || recording->text().size() == keptBytes) return;
  if (emscripten_get_now() - keptWall < kKeepEveryMs) return;
  pelkaronde_keep_files(static_cast<double>(flushGameInProgress()));
}

fs::path keptFolder() {
  return folders.player / "replays";
}

// The game, resumed where it stopped when an unfinished one waits.
programs::GameEnd playGame() {
  std::optional<programs::TakenGame> resumed;
  if (fs::is_regular_file(fs::symlink_status(programs::unfinishedGame(folders.player)))) {
    try {
      resumed = programs::takeUnfinishedGame(folders.player);
      // One that never got any input is only begun: a new one begins instead.
      if (resumed->script.actions.empty()) {
        resumed.reset();
      } else {
        pelkaronde_note("The game left unfinished goes on.");
      }
    } catch (const std::exception& error) {
      const std::string told =
          "The game left unfinished could not be continued: " + host::shownText(error.what());
      pelkaronde_note(told.c_str());
    }
  }
  std::optional<programs::GameRecording> kept;
  std::optional<host::sim::ScratchDirectory> copy;
  std::optional<programs::Resumption> resumption;
  const auto begin = [&kept](const std::optional<std::string>& continuing) {
    kept.emplace(std::nullopt, host::machine().gameDirectory,
                 std::function<void(const std::string&)>{},
                 programs::unfinishedGame(folders.player), continuing);
    recording = &*kept;
    keptBytes = 0;
  };
  programs::GameRun run;
  run.before = [&] {
    // Each game's host time runs from 0, as its recording's instants do.
    browser->restart();
    browser->reconnectAudio();
    host::useGameFolders(folders);
    auto& m = host::machine();
    if (resumed) {
      // Replayed at once on a copy of the files as they were, then the player's.
      copy.emplace(std::vector{folders.data, folders.player}, resumed->script.files);
      m.gameDirectory = copy->path();
      m.timeOfDayOffset = host::sim::startOffset(resumed->script.start);
      resumption.emplace(*browser, resumed->script, [&] {
        host::useGameFolders(folders);
        begin(resumed->begun);
      });
    } else {
      m.timeOfDayOffset = host::localTimeOfDay() - browser->now();
      begin(std::nullopt);
    }
  };
  run.after = [&] {
    if (kept) kept->finish(browser->now());
    if (resumption && !resumption->handedOver()) {
      programs::putBackUnfinishedGame(folders.player, *resumed);
    }
    recording = nullptr;
    // The kept recordings and the end of the game in progress, in the store.
    pelkaronde_keep_files(0);
  };
  const host::Subscription keeping = host::watchWaits([] { keepGameInProgress(); });
  return programs::runGame(*browser, run);
}

// Shows the film asked for until the player closes it.
void watch(Film film) {
  programs::watchFilm(
      *browser, film.script, folders, film.name, [](bool quiet) { browser->hush(quiet); },
      [] { browser->reconnectAudio(); }, [] { return programs::playGame().status; });
  host::attachFrontEnd(nullptr);
  browser->hush(false);
  browser->setTitle("");
}

// Asks for `film`: the game in progress stops (kept for going on after) or
// the film shown now closes.
const char* ask(Film film) {
  asked = std::move(film);
  browser->requestClose();
  return "";
}

}  // namespace

// Called by the page.
extern "C" {

// The text of this run's recording so far, and the host instant it has come
// to (ms), at which a line `at T shot ...` added to the recording shows the
// picture on the page now.
EMSCRIPTEN_KEEPALIVE const char* pelkaronde_recording() {
  static std::string text;
  text = recording != nullptr ? recording->text() : std::string();
  return text.c_str();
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

// Watches the recording `text` (called `name`); returns why it cannot be
// watched, or "" when the viewer opens.
EMSCRIPTEN_KEEPALIVE const char* pelkaronde_watch(const char* text, const char* name) {
  static std::string told;
  if (browser == nullptr) return "the game is not running";
  try {
    const std::string bytes = text;
    if (bytes.size() > host::sim::kMostScriptBytes) {
      throw host::sim::ScriptError("the recording is larger than 32 MiB");
    }
    return ask(Film{host::sim::parseScript(bytes, folders.player), host::shownText(name)});
  } catch (const std::exception& error) {
    told = host::shownText(error.what());
    return told.c_str();
  }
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
    return ask(Film{host::sim::loadScript(path), programs::replayName(path)});
  } catch (const std::exception& error) {
    told = host::shownText(error.what());
    return told.c_str();
  }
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
EMSCRIPTEN_KEEPALIVE const char* pelkaronde_recordings() {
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
    const std::string name = programs::replayName(entry.path());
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
}
}

int main() {
  programs::GameEnd end;
  try {
    host::web::Browser page;
    browser = &page;
    page.setGrid(programs::kGameGrid);
    folders = host::web::gameFolders();
    for (;;) {
      end = playGame();
      if (!asked && !afresh) break;
      // The game stopped for a film; it goes on from where it stopped after.
      while (asked) {
        Film film = std::move(*asked);
        asked.reset();
        watch(std::move(film));
      }
      if (afresh) {
        std::error_code ignored;
        fs::remove(programs::unfinishedGame(folders.player), ignored);
        pelkaronde_keep_files(0);
        afresh = false;
      }
    }
  } catch (const std::exception& failure) {
    end.error = failure.what();
  }
  browser = nullptr;
  host::web::programEnded(end.status, end.error);
  return end.status;
}
