// pelkaronde: the game in a window.
#include <sys/stat.h>

#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "data/icon/window_icon.hpp"
#include "host/kit/wall_clock.hpp"
#include "host/pc/fatal.hpp"
#include "host/pc/speaker.hpp"
#include "host/sdl/audio.hpp"
#include "host/sdl/settings.hpp"
#include "host/sdl/window.hpp"
#include "host/sim/recording_link.hpp"
#include "host/sim/scratch.hpp"
#include "host/sim/script.hpp"
#include "play/game_grid.hpp"
#include "play/game_start.hpp"
#include "play/recording.hpp"
#include "play/replay_viewer.hpp"
#include "play/resume.hpp"
#include "play/run_game.hpp"
#include "programs/game_files.hpp"
#include "programs/window_options.hpp"
#include "services/program.hpp"

namespace {

// How the window's runs of the game tell a run-time error on the terminal.
play::GameRun windowRun() {
  play::GameRun run;
  run.stopped = [](const std::string& report, const std::string& message) {
    std::cerr << report << "\n";
    if (message == "Disk full" || message == "Path/File access error") {
      std::cerr << "pelkaronde: the game could not write its files in "
                << host::machine().gameDirectory.string()
                << "; the score is not kept, and the files there are as they were\n";
    }
  };
  return run;
}

// The game's folders, and why the player's files cannot be kept in them
// ("" when they can).
struct Folders {
  host::GameFolders game;
  std::string unkept;
};

// Finds the game's folders; the exit status when the game cannot run with
// them.
std::optional<int> findFolders(const programs::WindowChoices& choices, const char* argv0,
                               Folders& folders) {
  if (const std::string problem = programs::findGameFolders(choices.files, argv0, folders.game);
      !problem.empty()) {
    std::cerr << "pelkaronde: " << problem << "\n";
    return 1;
  }
  folders.unkept = choices.replay ? "" : programs::playerFolderProblem(folders.game);
  if (!folders.unkept.empty()) {
    std::cerr << "pelkaronde: " << folders.unkept << "; scores will not be kept\n";
  }
  if (choices.resume && !folders.unkept.empty()) return 1;
  return std::nullopt;
}

// The game to play: the unfinished one, taken for --resume, else a new one,
// the unfinished game checked and told. A game that cannot be resumed is set
// aside, and the message says where (thrown); one whose scratch copy cannot
// be made now waits as it was for the next time (the exit status).
std::optional<int> chooseGame(const programs::WindowChoices& choices, const Folders& folders,
                              std::optional<play::GameStart>& start) {
  std::optional<play::TakenGame> resumed;
  if (choices.resume) resumed = play::takeUnfinishedGame(folders.game.player);
  const std::string waiting = choices.resume ? "" : play::checkUnfinishedGame(folders.game.player);
  if (!waiting.empty()) std::cerr << "pelkaronde: " << waiting << "\n";
  try {
    start.emplace(folders.game, std::move(resumed));
  } catch (const std::exception& error) {
    play::putBackUnfinishedGame(folders.game.player, *resumed);
    std::cerr << "pelkaronde: the unfinished game cannot be resumed now: " << error.what()
              << "; it waits as before\n";
    return 1;
  }
  return std::nullopt;
}

// The settings of this run: the file's, with the command line's over them
// for this run only.
host::sdl::Settings settingsOfRun(const programs::WindowChoices& choices,
                                  const host::sdl::SettingsKeeper& kept) {
  return choices.given.over(kept.saved());
}

void tellSettingsWarning(const std::string& warning) {
  std::cerr << "pelkaronde: " << warning << "\n";
}

// The window as the game has it: its icon, the game's grid for the pointers
// that move a cell at a time, and what the player changes kept for the next
// time.
void dressWindow(host::sdl::Window& window, host::sdl::SettingsKeeper& kept) {
  window.setIcon(icon::windowIcon());
  window.setPointerGrid(play::kGameGrid);
  window.onChange([&kept](const host::sdl::Settings& now, unsigned what) {
    kept.keep(host::sdl::withChanges(kept.saved(), now, what));
  });
}

// The window's sound: it starts with the machine, and stops before the
// window goes.
class Sound {
 public:
  Sound(host::sdl::Window& window, const host::sdl::Settings& settings)
      : window_(window), settings_(settings) {}

  void start() {
    audio_.emplace([this] { return window_.soundClock(); }, settings_.volume, settings_.mute);
    window_.setAudio(&*audio_);
  }
  void stop() { window_.setAudio(nullptr); }
  host::sdl::Audio& audio() { return *audio_; }

 private:
  host::sdl::Window& window_;
  const host::sdl::Settings& settings_;
  std::optional<host::sdl::Audio> audio_;
};

// Shows a recording as a film (play/replay_viewer.hpp), the game run again
// at each going back. A link's film is called "link": its text is no name.
int watch(host::sdl::Window& window, Sound& sound, host::sim::Script& script,
          const host::GameFolders& folders, const std::filesystem::path& file) {
  host::attachFrontEnd(&window);
  host::speaker::setRecording(false);
  sound.start();
  const int status = play::watchFilm(
      window, script, folders,
      host::sim::isRecordingLink(file.string()) ? "link" : play::replayName(file),
      [&window, &sound](bool quiet) {
        sound.audio().setVolume(window.settings().volume, window.settings().mute || quiet);
      },
      [&sound] { sound.audio().reconnect(); }, [] { return play::playGame(windowRun()).status; });
  sound.stop();
  host::attachFrontEnd(nullptr);
  return status;
}

// Plays the game in the window until it is closed: the unfinished game
// resumed, or a new game begun. Every game is recorded: to the file asked
// for, kept in the player's folder when it enters the table, and kept there
// while it goes on.
int playGames(host::sdl::Window& window, Sound& sound, const programs::WindowChoices& choices,
              Folders folders, play::GameStart& start) {
  host::GameFolders& game = folders.game;
  // A player's folder that cannot be written: the game plays on a scratch
  // copy of the player's files, so that it goes on as usual past game over
  // instead of ending on the error of the table's write.
  std::optional<host::sim::ScratchDirectory> standIn;
  if (!folders.unkept.empty()) {
    standIn.emplace(std::vector{game.data, game.player}, std::vector<host::sim::StartFile>{});
    game.player = standIn->path();
    game.makePlayer = false;
  }
  const auto written = [&standIn] {
    std::error_code ignored;
    return standIn ? std::filesystem::last_write_time(standIn->path(), ignored)
                   : std::filesystem::file_time_type{};
  };
  const auto before = written();
  // The game in progress is kept for resuming, unless another waits there.
  std::optional<std::filesystem::path> unfinished;
  if (folders.unkept.empty() && (start.resumes() || play::unfinishedNotice(game.player).empty())) {
    // Made private, as the game's writes make it; its parents as they come.
    std::error_code ignored;
    std::filesystem::create_directories(game.player.parent_path(), ignored);
    ::mkdir(game.player.c_str(), 0700);
    unfinished = play::unfinishedGame(game.player);
  }
  std::optional<play::GameRecording> recording;
  const auto begin = [&](const std::optional<std::string>& continuing) {
    programs::useGameFiles(game, choices.files);
    recording.emplace(
        choices.record, host::machine().gameDirectory,
        [&window](const std::string& what) {
          std::cerr << "pelkaronde: " << what << "\n";
          window.say("recording stopped");
        },
        unfinished, continuing);
  };
  play::GameRun run = windowRun();
  run.stopped = [&start, told = run.stopped](const std::string& report,
                                             const std::string& message) {
    told(report, message);
    start.stopped(message);
  };
  run.before = [&] {
    sound.start();
    start.start(
        window, [] { return host::localTimeOfDay(); }, begin);
    // Kept whole when the player looks away, as the window may not come back.
    window.setEventHook([&recording](const SDL_Event& event) {
      if (event.type == SDL_WINDOWEVENT && recording &&
          (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
           event.window.event == SDL_WINDOWEVENT_MINIMIZED)) {
        recording->flush();
      }
      return false;
    });
  };
  // A resumed game whose replay failed before it was handed over is set
  // aside rather than tried again.
  bool failed = false;
  run.after = [&] {
    window.setEventHook({});
    if (recording) recording->finish(window.now());
    switch (start.end()) {
      case play::GameStart::Unfinished::closed:
        // Closed while it ran up: resumed the next time.
        start.putBack();
        break;
      case play::GameStart::Unfinished::failed:
        std::cerr << "pelkaronde: " << start.setAside() << "\n";
        failed = true;
        break;
      case play::GameStart::Unfinished::none:
        break;
    }
    sound.stop();
  };
  int status = 1;
  try {
    status = play::runGame(window, run).status;
  } catch (...) {
    // The replay lets the window go before the window itself goes.
    start.end();
    throw;
  }
  if (failed) status = 1;
  if (written() != before) {
    std::cerr << "pelkaronde: the score could not be kept: " << folders.unkept << "\n";
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  programs::WindowChoices choices;
  if (const auto status = programs::readWindowOptions(argc, argv, choices)) return *status;
  try {
    std::optional<host::sim::Script> film;
    if (choices.replay) film = host::sim::loadNamedScript(choices.replay->string());
    Folders folders;
    if (const auto status = findFolders(choices, argv[0], folders)) return *status;
    std::optional<play::GameStart> start;
    if (!film) {
      if (const auto status = chooseGame(choices, folders, start)) return *status;
    }
    host::sdl::SettingsKeeper kept(host::settingsPath(folders.game), tellSettingsWarning);
    const host::sdl::Settings settings = settingsOfRun(choices, kept);
    host::sdl::Window window(settings);
    dressWindow(window, kept);
    Sound sound(window, settings);
    if (film) return watch(window, sound, *film, folders.game, *choices.replay);
    return playGames(window, sound, choices, folders, *start);
  } catch (const host::sim::ScriptError& error) {
    std::cerr << "pelkaronde: " << error.what() << "\n";
    return 2;
  } catch (const std::exception& error) {
    std::cerr << "pelkaronde: " << error.what() << "\n";
    return 1;
  }
}
