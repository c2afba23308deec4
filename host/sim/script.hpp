// Play scripts: what the simulation feeds the program, and when.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/pc/frontend.hpp"
#include "host/pc/host.hpp"

namespace host::sim {

enum class ActionKind : std::uint8_t {
  Key,
  Mouse,
  Click,
  Press,
  Release,
  Shot,
  Video,
  Text,
  Tones,
  State,
  Save,
  Quit
};

// One action; small, since a long recording holds many of them.
struct Action {
  Nanos at = 0;
  int x = 0, y = 0;          // Mouse
  int line = 0;              // script line, for messages
  std::uint32_t output = 0;  // Shot, Video, Text, Tones, State, Save: its entry in Script::outputs
  Key key;                   // Key
  ActionKind kind = ActionKind::Quit;
  std::uint8_t button = 0;  // Click, Press, Release: 0 left, 1 right, 2 middle
};

// A file an action writes: a plain relative name inside the output folder.
struct Output {
  std::string file;
  std::string name;  // Save: the game's file
};

// A file of the player's as the program found it when the recorded game
// began: its bytes, or none when there was no such file.
struct StartFile {
  std::string name;
  std::optional<std::string> bytes;
};

// What made a recording (its `made-by` line): the program's version, the
// version of the game's rules and a digest of the data files the game read.
// A replay by another program tells it when the game parts ways with the
// recording; it changes nothing of how the recording plays.
struct MadeBy {
  std::string version;  // a plain word: letters, digits and . + ~ _ -
  long long rules = 0;
  std::uint32_t data = 0;
  bool operator==(const MadeBy&) const = default;
};

// The moments of a game at which a recording keeps a digest of the machine
// (its `check` lines): a level's start and end, and the end of a game.
enum class CheckKind : std::uint8_t { LevelStart, LevelEnd, GameOver };

// A digest of the machine at a host instant, at one of those moments of a
// level (of the level the game ended at, for GameOver). A replay that comes
// to another, or to none, parts ways with the recording there.
struct Check {
  Nanos at = 0;
  int level = 0;
  CheckKind kind = CheckKind::LevelStart;
  std::uint64_t digest = 0;
  int line = 0;  // script line, for messages; no part of what is checked

  // The same moment of the game, to the digest.
  bool sameAs(const Check& other) const {
    return at == other.at && level == other.level && kind == other.kind && digest == other.digest;
  }
};

// What a script may hold: a recording of any real game fits with room to
// spare, and a script is refused with a message naming the line beyond.
inline constexpr std::size_t kMostScriptBytes = 32 << 20;
inline constexpr std::size_t kMostLineBytes = 4096;  // but for `file` lines
inline constexpr std::size_t kMostActions = 1'000'000;
inline constexpr std::size_t kMostStartFileBytes = 1 << 20;  // a `file`: as much as the game reads
inline constexpr std::size_t kMostChecks = 1'000'000;
// The longest version a `made-by` line names.
inline constexpr std::size_t kMostVersionBytes = 32;
// The greatest level a `check` line names: the game's levels are 16-bit.
inline constexpr int kMostLevel = 32767;

// The files of the player's that a script may carry (`file` lines), each
// once, in any case: the game's table and the file that slows the liquid.
inline constexpr const char* kPlayersFiles[] = {"PELKAR.HSC", "PELKAR.SLW"};

struct Script {
  TimeOfDay start{12, 0, 0, 0};
  bool recording = false;               // the first line names the recording format
  std::filesystem::path directory;      // game directory
  bool directoryNamed = false;          // by a `dir` line, not by default
  std::filesystem::path directoryName;  // as the `dir` line names it, inside `folder`
  // The game's read-only data when apart from the game directory; only a
  // scratch copy (see onCopy) reads it.
  std::filesystem::path dataDirectory;
  std::filesystem::path folder;        // the script's folder
  std::filesystem::path outputFolder;  // where the outputs go
  std::vector<Action> actions;         // in time order; `type` is already split into keys
  std::vector<Output> outputs;
  // The speaker keeps a record of every tone for the `tones` outputs: only
  // when there are any, so that a long recording costs no memory for it.
  bool keepsTones = false;
  std::optional<Nanos> end;
  // What made the recording, and its checks in time order. A script with
  // either is checked as it replays; one with neither (a recording of the
  // first format, a play script written by hand) is not.
  std::optional<MadeBy> madeBy;
  std::vector<Check> checks;
  bool checked() const { return madeBy.has_value() || !checks.empty(); }
  // How a recording ends, as its writer ends it when the game ends: the
  // window's closing (a `quit`), the `end`, the final score (a comment).
  // Its ending lines are those after the last line that holds anything
  // else; they begin at this byte of the text (its size when there are
  // none). A `check` line counts as holding something when a later line
  // does or the window's closing follows it: the checks after a game's last
  // input are of a game that went on, unless it was closed there.
  // closedAt: the instant of the first `quit` among them.
  std::size_t endingFrom = 0;
  std::optional<Nanos> closedAt;
  // The program plays on a scratch copy of the data and game directories,
  // with these files as they were over it, when there are any or when
  // onCopy is set; else in the game directory itself.
  std::vector<StartFile> files;
  bool onCopy = false;

  // Where an action's output goes.
  std::filesystem::path outputPath(const Action& a) const {
    return outputFolder / outputs.at(a.output).file;
  }
};

// The time-of-day offset of a script's start time.
Nanos startOffset(const TimeOfDay& start);

// A file name as DOS has them: up to eight letters, digits, '_' or '-', then
// optionally a point and up to three more.
bool isDosName(std::string_view name);

// Whether a name is one of kPlayersFiles, in any case.
bool isPlayersFile(std::string_view name);

// An input as a script's action at host instant `at`, as a recording writes
// it: a key, a mouse move, a press or release, the closing as a `quit`.
Action inputAction(Nanos at, const Input& input);
// The input of an action, the other way round; none for a click (a press
// and a release) and for the actions that write files.
std::optional<Input> actionInput(const Action& a);

// Whether an action is an input (key, mouse, click, press, release) or the
// closing (a quit): what a recording holds, not a file a script writes.
bool isInputAction(ActionKind kind);
// Leaves the script its input only: no action that writes an output (a
// picture, a file, a state), so that running it writes nothing.
void keepInputsOnly(Script& script);

// Hands an input action (key, mouse, click, press, release) to the machine
// (host::deliverInput), a click only where a mouse driver is installed to
// report it; false for any other action, a quit among them.
bool performInput(const Action& a);

// A name a script gives a file or folder of its own: relative, each part
// plain (letters, digits, '_', '-', '+' and '.', not starting with '.' or
// '-'), so that it names nothing hidden, is never taken for a command's
// option, and never leaves the folder it is taken in.
bool isPlainRelativeName(std::string_view name);

// Parses a script's text, or a recording in compact form as the text it
// holds (host/sim/compact_recording.hpp: its line numbers and endingFrom are
// then the text's). Times are milliseconds with up to six decimals. The game
// directory resolves against folder and defaults to the current directory.
// Output files and the `dir` folder are plain relative names: outputs go
// into outputFolder, or folder when that is empty; `dir` names a folder
// inside folder. Times run from 0 to about 31 years; a relative time counts
// from the previous line's last action (for `type`, its last key). Within
// the limits above; throws ScriptError, whose message shows the script's own
// bytes escaped.
Script parseScript(const std::string& text, const std::filesystem::path& folder,
                   const std::filesystem::path& outputFolder = {});
// The bytes the reader of this thread has looked at so far: its work, which
// grows with a script's size and no faster.
std::uint64_t scriptBytesLookedAt();
// A script file's text: a regular file only (never waiting on a pipe or a
// device), of at most kMostScriptBytes; throws ScriptError.
std::string readScriptFile(const std::filesystem::path& path);
// Reads and parses a script file.
Script loadScript(const std::filesystem::path& path,
                  const std::filesystem::path& outputFolder = {});

struct ScriptError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace host::sim
