// pelkaronde-script: runs the game in the simulation, fed by a play script.
// A script may come from anyone, so it changes none of the player's files:
// the game plays on a scratch copy of its folders (unless --user-dir names a
// folder to play in, for a script that records no files of its own), and
// the script's outputs go into a folder of their own, as new files only.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "host/kit/setting_lines.hpp"
#include "host/kit/settings_file.hpp"
#include "host/pc/shown_text.hpp"
#include "host/sim/compact_recording.hpp"
#include "host/sim/output_folder.hpp"
#include "host/sim/recording_link.hpp"
#include "host/sim/simulation.hpp"
#include "play/final_score.hpp"
#include "play/game_checks.hpp"
#include "programs/game_files.hpp"
#include "programs/options.hpp"
#include "screens/pelkar.hpp"
#include "services/program.hpp"

namespace {

namespace fs = std::filesystem;

// The script file's name without its extension, as a plain folder name.
std::string stemOf(const fs::path& script) {
  std::string stem;
  for (const char c : script.stem().string()) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       c == '_' || c == '-';
    stem += plain ? c : '_';
  }
  return stem.empty() || stem[0] == '-' ? "script" + stem : stem;
}

// An instant as the command line gives it: milliseconds, or minutes and
// seconds ("2:13", "2:13.5"), as the replay's title shows them.
std::optional<host::Nanos> instant(const std::string& text) {
  static const std::regex kForm(R"((?:(\d{1,5}):)?(\d{1,9})(?:\.(\d{1,6}))?)");
  std::smatch part;
  if (!std::regex_match(text, part, kForm)) return std::nullopt;
  const bool clock = part[1].matched;
  if (clock && std::stoll(part[2].str()) >= 60) return std::nullopt;
  std::string decimals = part[3].str();
  decimals.resize(clock ? 9 : 6, '0');
  const host::Nanos unit = clock ? host::kSecond : host::kMillisecond;
  host::Nanos t = std::stoll(part[2].str()) * unit + std::stoll(decimals);
  if (clock) t += std::stoll(part[1].str()) * 60 * host::kSecond;
  return t;
}

// The script up to instant t (its input there left out, as an output's
// action at t sees the game before it), with the outputs of that instant.
// A script that ends earlier still does: the run then never reaches t, and
// writes none of them.
void stopThere(host::sim::Script& script, host::Nanos t) {
  std::erase_if(script.actions, [t](const host::sim::Action& a) { return a.at >= t; });
  script.end = std::min(script.end.value_or(host::kForever), t);
  using host::sim::ActionKind;
  const std::pair<ActionKind, const char*> outputs[] = {{ActionKind::Shot, "at.png"},
                                                        {ActionKind::Video, "at.vid"},
                                                        {ActionKind::Text, "at.txt"},
                                                        {ActionKind::State, "at.json"}};
  for (const auto& [kind, file] : outputs) {
    host::sim::Action action;
    action.at = t;
    action.kind = kind;
    action.output = static_cast<std::uint32_t>(script.outputs.size());
    script.outputs.push_back({file, ""});
    script.actions.push_back(action);
  }
}

// The exit status of a replay that parted ways with its recording.
constexpr int kPartedWays = 3;

// What --compact, --text and --link ask for: a recording in another form.
enum class Conversion { none, compact, text, link };

// Writes the recording named (a file or a link) in the form asked for to
// standard output; a link on the page at `page`.
int convert(const std::string& named, Conversion to, const std::string& page) {
  std::string out;
  try {
    const std::string bytes = host::sim::namedRecordingBytes(named);
    if (to == Conversion::compact) {
      out = host::sim::compactRecording(bytes);
    } else if (to == Conversion::link) {
      out = host::sim::recordingLink(host::sim::compactRecording(bytes), page) + "\n";
    } else {
      out = host::sim::isCompactRecording(bytes) ? host::sim::compactRecordingText(bytes) : bytes;
      // Only what the runner reads.
      host::sim::parseScript(out, ".");
    }
  } catch (const host::sim::ScriptError& error) {
    std::cerr << "pelkaronde-script: " << error.what() << "\n";
    return 2;
  }
  if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size() || std::fflush(stdout) != 0) {
    std::cerr << "pelkaronde-script: cannot write to standard output\n";
    return 1;
  }
  return 0;
}

// The game's page as the player's settings name it (`page = URL`, which
// the window keeps), for a link made without --page; a page that is no
// address is told and left out.
std::optional<std::string> settingsPage(const char* argv0) {
  host::GameFolders folders;
  if (!programs::findGameFolders({}, argv0, folders, false).empty()) return std::nullopt;
  const auto path = host::settingsPath(folders);
  if (!path) return std::nullopt;
  std::vector<std::string> warnings;
  std::optional<std::string> page;
  host::readSettingLines(host::readSettingsFile(*path, warnings), path->string(), warnings,
                         [&page](std::string_view key, std::string_view value) {
                           if (key != "page" || value == "none") return std::string();
                           if (const std::string why = host::pageAddressProblem(value);
                               !why.empty() || value.empty()) {
                             page.reset();
                             return "page = \"" + host::quotedSetting(value) +
                                    "\" is no page's address; the link is made without it";
                           }
                           page = std::string(value.substr(0, value.find('#')));
                           return std::string();
                         });
  for (const std::string& warning : warnings) std::cerr << "pelkaronde-script: " << warning << "\n";
  return page;
}

}  // namespace

int main(int argc, char** argv) {
  programs::FileChoices files;
  std::string outputFolder;
  programs::CommandLine line(
      "pelkaronde-script", "SCRIPT",
      "Run the game without a window, in virtual time, fed by a play script. The game\n"
      "plays on a scratch copy of its folders (or of the folder a `dir` line names);\n"
      "the player's own files are never changed, unless --user-dir names the folder to\n"
      "play in (for a script without `file` lines). Outputs go into a new folder made\n"
      "for the run in the current folder, or into --output DIR, and never over a file.\n"
      "A recording's link (https://.../#watch=..., #watch=... or watch=...) stands for\n"
      "its file wherever SCRIPT does.",
      1, 1);
  line.options.push_back({"output", "DIR", "write the script's pictures and files into DIR",
                          [&outputFolder](const std::string& value) {
                            outputFolder = value;
                            return value.empty() ? std::string("wants a folder") : std::string();
                          }});
  std::optional<host::Nanos> stopAt;
  std::string stopAtText;
  line.options.push_back(
      {"at", "TIME", "stop at TIME (ms or M:SS) and write at.png, .vid, .txt and .json",
       [&stopAt, &stopAtText](const std::string& value) {
         stopAt = instant(value);
         stopAtText = value;
         return stopAt ? std::string() : std::string("wants milliseconds or M:SS");
       }});
  programs::addFileOptions(line, files);
  Conversion conversion = Conversion::none;
  int conversions = 0;
  line.options.push_back({"compact", "",
                          "write the recording SCRIPT in compact form to standard output, and exit",
                          [&](const std::string&) {
                            conversion = Conversion::compact;
                            ++conversions;
                            return std::string();
                          }});
  line.options.push_back(
      {"text", "",
       "write the text of the recording SCRIPT, either form, to standard output, and exit",
       [&](const std::string&) {
         conversion = Conversion::text;
         ++conversions;
         return std::string();
       }});
  bool linkAsked = false;
  line.options.push_back(
      {"link", "",
       "write the link of the recording SCRIPT: on --page's page (or the settings'), else "
       "#watch=... alone",
       [&](const std::string&) {
         conversion = Conversion::link;
         linkAsked = true;
         ++conversions;
         return std::string();
       }});
  std::optional<std::string> page;
  line.options.push_back({"page", "URL",
                          "the game's page, whose address a link begins with (for --link)",
                          [&page](const std::string& value) {
                            page = value;
                            if (value.empty()) return std::string("wants the page's address");
                            try {
                              host::sim::recordingLink(host::sim::kCompactMagic, value);
                            } catch (const host::sim::ScriptError& error) {
                              return std::string(error.what());
                            }
                            return std::string();
                          }});
  const programs::Reading reading =
      programs::readCommandLine(line, argc, argv, std::cout, std::cerr);
  if (reading.exitStatus) return *reading.exitStatus;

  const std::string named = reading.operands.front();
  const bool linked = host::sim::isRecordingLink(named);
  if (page && conversion != Conversion::link) {
    std::cerr << "pelkaronde-script: --page goes with --link only\n" << programs::usage(line);
    return 2;
  }
  if (conversion != Conversion::none) {
    if (conversions > 1 || !outputFolder.empty() || stopAt || files.dataDir || files.userDir ||
        files.slow) {
      std::cerr << "pelkaronde-script: "
                << (linkAsked
                        ? "--compact, --text and --link go alone, with the recording (and --page) "
                          "only\n"
                        : "--compact and --text go alone, with the recording only\n")
                << programs::usage(line);
      return 2;
    }
    if (conversion == Conversion::compact && ::isatty(STDOUT_FILENO) != 0) {
      std::cerr << "pelkaronde-script: --compact writes bytes that are no text: send them to a "
                   "file, not to the terminal\n";
      return 2;
    }
    if (conversion == Conversion::link && !page) page = settingsPage(argv[0]);
    return convert(named, conversion, page.value_or(""));
  }
  host::sim::Script script;
  try {
    script = host::sim::loadNamedScript(named);
    if (stopAt) stopThere(script, *stopAt);
  } catch (const host::sim::ScriptError& error) {
    std::cerr << error.what() << "\n";
    return 2;
  }
  // A recording with checks is checked as it replays.
  play::ReplayChecks checks(script);
  std::function<void()> entry = [&checks] {
    checks.starting();
    screens::startPELKAR();
  };
  // Plays in place only in a folder the person running it named.
  const bool inPlace = files.userDir && script.files.empty();
  script.onCopy = !inPlace;
  if (script.directoryNamed && !files.userDir) {
    std::string problem;
    const auto folder = host::sim::folderBeneath(script.folder, script.directoryName, problem);
    if (!folder) {
      std::cerr << "pelkaronde-script: the dir line's folder: " << problem << "\n";
      return 2;
    }
    script.directory = *folder;
    script.dataDirectory.clear();
  } else {
    host::GameFolders folders;
    // A data folder named on the command line is taken as it is: the game
    // itself tells what it misses there.
    if (const std::string problem =
            programs::findGameFolders(files, argv[0], folders, !files.dataDir);
        !problem.empty()) {
      std::cerr << "pelkaronde-script: " << host::shownText(problem) << "\n";
      return 1;
    }
    script.directory = folders.player;
    script.dataDirectory = folders.data;
    if (inPlace) {
      entry = [folders, files, play = entry] {
        programs::useGameFiles(folders, files);
        play();
      };
    }
  }
  if (!inPlace && files.slow && script.files.empty()) {
    // --slow stands for a PELKAR.SLW file in the copy too.
    entry = [play = entry] {
      host::machine().givenFiles.push_back("PELKAR.SLW");
      play();
    };
  }
  // A folder made for this run, held from the moment it is made.
  std::unique_ptr<host::sim::OutputFolder> fresh;
  try {
    if (!outputFolder.empty()) {
      script.outputFolder = outputFolder;
    } else if (!script.outputs.empty()) {
      fresh = host::sim::OutputFolder::fresh(".", linked ? "link" : stemOf(named));
      script.outputFolder = fresh->path();
    }
  } catch (const std::exception& error) {
    std::cerr << "pelkaronde-script: " << error.what() << "\n";
    return 1;
  }
  const play::FinalScore last;
  const auto outcome = host::sim::run(script, entry, fresh.get());
  if (!outcome.error.empty()) std::cerr << outcome.error << "\n";
  checks.ended(outcome.endedAt, outcome.stopped);
  const std::string parted = checks.partingWays();
  if (!parted.empty()) std::cout << parted << "\n";
  if (!outcome.state.empty()) {
    std::cout << "final score: " << last.score() << " level " << last.level() << "\n";
  }
  std::cout << "ended: " << outcome.reason << " at " << outcome.endedAt / host::kMillisecond
            << " ms\n";
  // --at's outputs come at its instant, which the run reaches only when it
  // stops there: not when the program or the script ended before.
  const bool reached = !stopAt || (outcome.reason == "end" && outcome.endedAt >= *stopAt);
  std::error_code ignored;
  // A folder made for this run and left empty goes again (a folder with
  // files in it is not removed).
  if (!reached && fresh) fs::remove(script.outputFolder, ignored);
  if (!script.outputs.empty() && fs::exists(script.outputFolder, ignored)) {
    std::cout << "outputs in: " << host::shownText(script.outputFolder.string()) << "\n";
  }
  if (!reached) {
    std::cerr << "pelkaronde-script: the run never reached --at " << host::shownText(stopAtText)
              << " (" << *stopAt / host::kMillisecond << " ms): it ended at "
              << outcome.endedAt / host::kMillisecond << " ms (" << outcome.reason
              << "); no at.png, .vid, .txt or .json was written\n";
    return outcome.exitCode != 0 ? outcome.exitCode : 1;
  }
  return outcome.exitCode != 0 || parted.empty() ? outcome.exitCode : kPartedWays;
}
