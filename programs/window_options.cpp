/*
 * Reads the window program's command line into a WindowChoices. The file options come from
 * addFileOptions. Each display or sound option is a handler that passes a settings key and value
 * to RunSettings::give, and --record and --replay store paths. The --help notes are built from the
 * key tables of the window, the pointer and the replay viewer. Once readCommandLine returns
 * without an exit status, two checks follow: --replay together with --record or --resume ends with
 * status 2, and a --record file that cannot be written ends with status 1; otherwise nullopt lets
 * the run go on.
 */
#include "programs/window_options.hpp"

#include <unistd.h>

#include <iostream>
#include <string>

#include "host/kit/pointer_keys.hpp"
#include "host/sdl/window_keys.hpp"
#include "play/viewer_keys.hpp"
#include "programs/options.hpp"

namespace programs {
namespace {

// The window's keys and the viewer's, for --help: made from their tables.
std::string keysHelp() {
  std::string text = "Keys of the window (the game never reads them):\n";
  text += host::helpLines(host::sdl::kWindowKeyHelp);
  // The pointer keys are a single table, so they are passed as a pointer with a count of one to
  // the same helpLines used for the other tables.
  text += host::helpLines({&host::kPointerKeysHelp, 1});
  text +=
      "A game controller: the left stick moves the pointer, the D-pad a cell a press,\n"
      "A is the left button; B = N, Y = Y, X = P, Start = Enter, Back = Esc, the\n"
      "shoulders S and H (controller-NAME lines of the settings file change them).\n"
      "Keys while a replay is shown (--replay FILE):\n";
  text += host::helpLines(play::kViewerKeyHelp);
  text +=
      "A game left unfinished (the window closed mid-game, a crash) is kept in the\n"
      "player's folder; --resume continues it once.\n"
      "Settings are kept in $XDG_CONFIG_HOME/pelkaronde/pelkaronde.conf (in the build\n"
      "folder for a game run from there); the options above hold for one run.\n";
  return text;
}

// Whether a recording can be written to `file`: asked before the window
// opens, so that a wrong path is told at once and no file is touched yet.
bool canWrite(const std::filesystem::path& file) {
  // The error_code overloads never throw: a path whose check fails reads as false, and the
  // function answers false rather than stopping the program.
  std::error_code error;
  if (std::filesystem::exists(file, error)) {
    // An existing path must be a file, not a folder, and writable by this process; it will be
    // overwritten.
    return !std::filesystem::is_directory(file, error) && ::access(file.c_str(), W_OK) == 0;
  }
  // A bare name such as "game.play" has no parent path, so the current folder "." is the one
  // checked.
  const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
  // Creating a file in a folder needs both write and search (execute) permission on it.
  return std::filesystem::is_directory(folder, error) && ::access(folder.c_str(), W_OK | X_OK) == 0;
}
}  // namespace

std::optional<int> readWindowOptions(int argc, char** argv, WindowChoices& choices) {
  host::sdl::RunSettings& given = choices.given;
  // Builds one handler per option. Flags such as --fullscreen take no value, so their fixed word
  // ("yes" or "no") is given in place of the typed value. For example, --window gives key
  // "fullscreen" the value "no". An empty problem from give means the value was accepted;
  // otherwise the message is prefixed with "wants ".
  const auto setting = [&given](std::string key, std::string fixed = {}) {
    return [&given, key, fixed](const std::string& value) {
      const std::string problem = given.give(key, fixed.empty() ? value : fixed);
      return problem.empty() ? problem : "wants " + problem;
    };
  };
  // The path is stored even when empty, but an empty value is reported as "wants a file".
  const auto file = [](std::optional<std::filesystem::path>& into) {
    return [&into](const std::string& value) {
      into = value;
      return value.empty() ? std::string("wants a file") : std::string();
    };
  };
  CommandLine line("pelkaronde", "", "Lay pipes before the liquid runs: the game in a window.", 0,
                   0);
  addFileOptions(line, choices.files);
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
  line.options.push_back({"record", "FILE", "write a recording of the games played (a play script)",
                          file(choices.record)});
  line.options.push_back(
      {"replay", "FILE",
       "show a recorded game (a file or a link); the player's files stay as they are",
       file(choices.replay)});
  line.options.push_back({"resume", "",
                          "continue the game left unfinished when the window was last closed",
                          [&choices](const std::string&) {
                            choices.resume = true;
                            return std::string();
                          }});
  line.notes = keysHelp();
  const Reading reading = readCommandLine(line, argc, argv, std::cout, std::cerr);
  // Help, version or an option error has already been printed by readCommandLine; its status ends
  // the run here.
  if (reading.exitStatus) return reading.exitStatus;
  if (choices.replay && (choices.record || choices.resume)) {
    std::cerr << "pelkaronde: --replay goes alone, without --record or --resume\n";
    return 2;
  }
  // Checked before the window opens, so a bad path is reported without touching any file.
  if (choices.record && !canWrite(*choices.record)) {
    std::cerr << "pelkaronde: cannot write the recording " << choices.record->string() << "\n";
    return 1;
  }
  return std::nullopt;
}

}  // namespace programs
