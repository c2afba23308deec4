// pelkaronde: the game in a window.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "data/icon/window_icon.hpp"
#include "host/fatal.hpp"
#include "host/sdl/audio.hpp"
#include "host/sdl/settings.hpp"
#include "host/sdl/window.hpp"
#include "host/sim/scratch.hpp"
#include "host/sim/script.hpp"
#include "host/speaker.hpp"
#include "host/wall_clock.hpp"
#include "programs/game_files.hpp"
#include "programs/game_grid.hpp"
#include "programs/options.hpp"
#include "programs/recording.hpp"
#include "programs/replay_viewer.hpp"
#include "programs/resume.hpp"
#include "programs/run_game.hpp"
#include "services/program.hpp"

namespace {

// The window's keys, for --help.
constexpr const char* kWindowKeys =
    "Keys of the window (the game never reads them):\n"
    "  F11, Alt+Enter        full screen on or off\n"
    "  F12                   screenshot into $XDG_PICTURES_DIR/pelkaronde\n"
    "  Ctrl+F11, Ctrl+F12    volume down, up\n"
    "  Alt+F12               sound off or on\n"
    "  F9                    pointer keys on or off: the arrow keys move the pointer a\n"
    "                        cell, Space or Enter is the left button\n"
    "A game controller: the left stick moves the pointer, the D-pad a cell a press,\n"
    "A is the left button; B = N, Y = Y, X = P, Start = Enter, Back = Esc, the\n"
    "shoulders S and H (controller-NAME lines of the settings file change them).\n"
    "Keys while a replay is shown (--replay FILE):\n"
    "  Space                 pause, play on\n"
    "  Right, Left           10 s on, back (with Shift: 60 s)\n"
    "  Up, Down              faster, slower: 1/4x to 16x (no sound above 2x)\n"
    "  Page Down, Page Up    the next, the previous level's start\n"
    "  Home, End             the start, the end\n"
    "  Escape, Q             close\n"
    "A game left unfinished (the window closed mid-game, a crash) is kept in the\n"
    "player's folder; --resume continues it once.\n"
    "Settings are kept in $XDG_CONFIG_HOME/pelkaronde/pelkaronde.conf (in the build\n"
    "folder for a game run from there); the options above hold for one run.\n";

// How the window's runs of the game tell a run-time error on the terminal.
programs::GameRun windowRun() {
  programs::GameRun run;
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

// Shows a recording as a film (programs/replay_viewer.hpp).
int watch(host::sdl::Window& window, host::sdl::Audio& audio, host::sim::Script& script,
          const host::GameFolders& folders, const std::filesystem::path& file) {
  return programs::watchFilm(
      window, script, folders, programs::replayName(file),
      [&window, &audio](bool quiet) {
        audio.setVolume(window.settings().volume, window.settings().mute || quiet);
      },
      [&audio] { audio.reconnect(); }, [] { return programs::playGame(windowRun()).status; });
}

// Whether a recording can be written to `file`: asked before the window
// opens, so that a wrong path is told at once and no file is touched yet.
bool canWrite(const std::filesystem::path& file) {
  std::error_code error;
  if (std::filesystem::exists(file, error)) {
    return !std::filesystem::is_directory(file, error) && ::access(file.c_str(), W_OK) == 0;
  }
  const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
  return std::filesystem::is_directory(folder, error) && ::access(folder.c_str(), W_OK | X_OK) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  programs::FileChoices files;
  // Settings given on the command line, as the settings file would hold
  // them: they override the file for this run only.
  host::sdl::RunSettings given;
  const auto setting = [&given](std::string key, std::string fixed = {}) {
    return [&given, key, fixed](const std::string& value) {
      const std::string problem = given.give(key, fixed.empty() ? value : fixed);
      return problem.empty() ? problem : "wants " + problem;
    };
  };
  programs::CommandLine line("pelkaronde", "",
                             "Lay pipes before the liquid runs: the game in a window.", 0, 0);
  programs::addFileOptions(line, files);
  line.options.push_back({"fullscreen", "", "start in full screen", setting("fullscreen", "yes")});
  line.options.push_back({"window", "", "start in a window", setting("fullscreen", "no")});
  line.options.push_back(
      {"scaling", "MODE", "sharp, integer (whole multiples) or smooth", setting("scaling")});
  line.options.push_back(
      {"aspect", "SHAPE", "4:3 as a monitor of its time, or 1:1", setting("aspect")});
  line.options.push_back({"volume", "N", "volume from 0 to 100", setting("volume")});
  line.options.push_back({"mute", "", "start with the sound off", setting("mute", "yes")});
  line.options.push_back({"no-pause-when-away", "", "play on while the window is not in front",
                          setting("pause-when-away", "no")});
  std::optional<std::filesystem::path> record, replay;
  line.options.push_back({"record", "FILE", "write a recording of the games played (a play script)",
                          [&record](const std::string& value) {
                            record = value;
                            return value.empty() ? std::string("wants a file") : std::string();
                          }});
  line.options.push_back({"replay", "FILE",
                          "show a recorded game; the player's files stay as they are",
                          [&replay](const std::string& value) {
                            replay = value;
                            return value.empty() ? std::string("wants a file") : std::string();
                          }});
  bool resume = false;
  line.options.push_back({"resume", "",
                          "continue the game left unfinished when the window was last closed",
                          [&resume](const std::string&) {
                            resume = true;
                            return std::string();
                          }});
  line.notes = kWindowKeys;
  const programs::Reading reading =
      programs::readCommandLine(line, argc, argv, std::cout, std::cerr);
  if (reading.exitStatus) return *reading.exitStatus;
  if (replay && (record || resume)) {
    std::cerr << "pelkaronde: --replay goes alone, without --record or --resume\n";
    return 2;
  }
  if (record && !canWrite(*record)) {
    std::cerr << "pelkaronde: cannot write the recording " << record->string() << "\n";
    return 1;
  }
  try {
    std::optional<host::sim::Script> script;
    if (replay) script = host::sim::loadScript(*replay);
    host::GameFolders folders;
    if (const std::string problem = programs::findGameFolders(files, argv[0], folders);
        !problem.empty()) {
      std::cerr << "pelkaronde: " << problem << "\n";
      return 1;
    }
    const std::string unkept = replay ? "" : programs::playerFolderProblem(folders);
    if (!unkept.empty()) std::cerr << "pelkaronde: " << unkept << "; scores will not be kept\n";
    if (resume && !unkept.empty()) return 1;
    // A game that cannot be resumed is set aside, and the message says where.
    std::optional<programs::TakenGame> resumed;
    if (resume) resumed = programs::takeUnfinishedGame(folders.player);
    const std::string waiting =
        replay || resume ? "" : programs::checkUnfinishedGame(folders.player);
    if (!waiting.empty()) std::cerr << "pelkaronde: " << waiting << "\n";
    // A resumed game replays on a scratch copy up to where it stopped; one
    // that cannot be made now waits as it was for the next time.
    std::optional<host::sim::ScratchDirectory> copy;
    if (resumed) {
      try {
        copy.emplace(std::vector{folders.data, folders.player}, resumed->script.files);
      } catch (const std::exception& error) {
        programs::putBackUnfinishedGame(folders.player, *resumed);
        std::cerr << "pelkaronde: the unfinished game cannot be resumed now: " << error.what()
                  << "; it waits as before\n";
        return 1;
      }
    }

    using host::sdl::Settings;
    host::sdl::SettingsKeeper kept(
        host::sdl::settingsPath(folders),
        [](const std::string& warning) { std::cerr << "pelkaronde: " << warning << "\n"; });
    // The command line holds for this run only.
    const Settings settings = given.over(kept.saved());

    host::sdl::Window window(settings);
    window.setIcon(icon::windowIcon());
    window.setPointerGrid(programs::kGameGrid);
    // What the player changes is kept for the next time.
    window.onChange([&kept](const Settings& now, unsigned what) {
      kept.keep(host::sdl::withChanges(kept.saved(), now, what));
    });
    std::optional<host::sdl::Audio> audio;
    programs::GameRun run = windowRun();
    // The sound starts with the machine, and stops before the window goes.
    const auto startSound = [&] {
      audio.emplace([&window] { return window.soundClock(); }, settings.volume, settings.mute);
      window.setAudio(&*audio);
    };
    int status = 1;
    if (script) {
      // Watched as a film, the game run again at each going back.
      host::attachFrontEnd(&window);
      host::speaker::setRecording(false);
      startSound();
      status = watch(window, *audio, *script, folders, *replay);
      window.setAudio(nullptr);
      host::attachFrontEnd(nullptr);
    } else {
      // A player's folder that cannot be written: the game plays on a
      // scratch copy of the player's files, so that it goes on as usual
      // past game over instead of ending on the error of the table's write.
      std::optional<host::sim::ScratchDirectory> standIn;
      if (!unkept.empty()) {
        standIn.emplace(std::vector{folders.data, folders.player},
                        std::vector<host::sim::StartFile>{});
        folders.player = standIn->path();
        folders.makePlayer = false;
      }
      const auto written = [&standIn] {
        std::error_code ignored;
        return standIn ? std::filesystem::last_write_time(standIn->path(), ignored)
                       : std::filesystem::file_time_type{};
      };
      const auto before = written();
      // The game in progress is kept for resuming, unless another waits there.
      std::optional<std::filesystem::path> unfinished;
      if (unkept.empty() && (resumed || programs::unfinishedNotice(folders.player).empty())) {
        // Made private, as the game's writes make it; its parents as they come.
        std::error_code ignored;
        std::filesystem::create_directories(folders.player.parent_path(), ignored);
        ::mkdir(folders.player.c_str(), 0700);
        unfinished = programs::unfinishedGame(folders.player);
      }
      // Every game is recorded: to the file asked for, kept in the player's
      // folder when it enters the table, and kept there while it goes on.
      std::optional<programs::GameRecording> recording;
      const auto begin = [&](const std::optional<std::string>& continuing) {
        programs::useGameFiles(folders, files);
        recording.emplace(
            record, host::machine().gameDirectory,
            [&window](const std::string& what) {
              std::cerr << "pelkaronde: " << what << "\n";
              window.say("recording stopped");
            },
            unfinished, continuing);
      };
      std::optional<programs::Resumption> resumption;
      // Why the recorded part of a resumed game failed to run up to where it
      // stopped; such a game is set aside rather than tried again.
      std::string replayFailed;
      run.stopped = [&resumption, &replayFailed, told = run.stopped](const std::string& report,
                                                                     const std::string& message) {
        told(report, message);
        if (resumption && !resumption->handedOver()) {
          replayFailed = "its replay stopped on a run-time error (" + message + ")";
          // The error shows, and the player's key ends it.
          resumption.reset();
        }
      };
      run.before = [&] {
        startSound();
        auto& m = host::machine();
        if (resumed) {
          m.gameDirectory = copy->path();
          m.timeOfDayOffset = host::sim::startOffset(resumed->script.start);
          resumption.emplace(window, resumed->script, [&] { begin(resumed->begun); });
        } else {
          m.timeOfDayOffset = host::localTimeOfDay();
          begin(std::nullopt);
        }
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
      run.after = [&] {
        window.setEventHook({});
        if (recording) recording->finish(window.now());
        if (resumed && !(resumption && resumption->handedOver())) {
          if (replayFailed.empty() && resumption && resumption->closed()) {
            // Closed while it ran up: resumed the next time.
            programs::putBackUnfinishedGame(folders.player, *resumed);
          } else {
            if (replayFailed.empty()) replayFailed = "the game ended before where it stopped";
            std::cerr << "pelkaronde: "
                      << programs::setAsideTakenGame(folders.player, *resumed, replayFailed)
                      << "\n";
          }
        }
        window.setAudio(nullptr);
      };
      status = programs::runGame(window, run).status;
      if (!replayFailed.empty()) status = 1;
      if (written() != before)
        std::cerr << "pelkaronde: the score could not be kept: " << unkept << "\n";
    }
    return status;
  } catch (const host::sim::ScriptError& error) {
    std::cerr << "pelkaronde: " << error.what() << "\n";
    return 2;
  } catch (const std::exception& error) {
    std::cerr << "pelkaronde: " << error.what() << "\n";
    return 1;
  }
}
