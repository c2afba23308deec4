// The programs as a shell runs them: their answers to --help, --version, a
// wrong command line, missing data and a missing display.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Reads the whole file in binary mode, so the bytes compared are exactly what the program wrote,
// line ends included.
std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// One command line and how the program must answer it: the exit status, the start of standard
// output, and one whole line of standard error.
struct Case {
  const char* name;
  const char* command;  // run in the build folder, under `env`
  int status;
  const char* out;  // what standard output starts with
  const char* err;  // a line that standard error holds ("" for none at all)
};

// Status 2 marks a wrong command line, 1 a failure at run time (missing data, no display, an
// unwritable recording), and 0 help and version. The cases that begin with -u options run under
// env with the display variables unset, so no window can open. The recording cases show that the
// recording's path is refused before the missing display is noticed.
const Case kCases[] = {
    {"game help", "./pelkaronde --help", 0, "usage: pelkaronde [OPTION]...\n", ""},
    {"game version", "./pelkaronde --version", 0, "pelkaronde " PELKARONDE_VERSION "\n", ""},
    {"game unknown option", "./pelkaronde --fast", 2, "", "pelkaronde: unknown option '--fast'"},
    {"game missing value", "./pelkaronde --user-dir", 2, "",
     "pelkaronde: --user-dir wants a value (DIR)"},
    {"game operand", "./pelkaronde PELKAR.SCR", 2, "",
     "pelkaronde: unexpected argument 'PELKAR.SCR'"},
    {"game data folder missing", "./pelkaronde --data-dir /nonexistent/data", 1, "",
     "pelkaronde: the game's data folder /nonexistent/data is missing"},
    {"game data file missing", "./pelkaronde --data-dir /", 1, "",
     "pelkaronde: the game's data file /PELKAR.SCR is missing"},
    {"game without a display", "-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ./pelkaronde", 1,
     "",
     "pelkaronde: cannot open a window: no display found (DISPLAY unset, WAYLAND_DISPLAY unset)"},
    // Told before a window would open, and nothing is written.
    {"game recording into a missing folder",
     "-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ./pelkaronde --record /nonexistent/x.play",
     1, "", "pelkaronde: cannot write the recording /nonexistent/x.play"},
    {"game recording onto a folder",
     "-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ./pelkaronde --record /", 1, "",
     "pelkaronde: cannot write the recording /"},
    {"game volume out of range", "./pelkaronde --volume 101", 2, "",
     "pelkaronde: --volume: wants a whole number from 0 to 100"},
    {"game unknown scaling", "./pelkaronde --scaling=blurry", 2, "",
     "pelkaronde: --scaling: wants sharp, integer or smooth"},
    {"runner help", "./pelkaronde-script --help", 0,
     "usage: pelkaronde-script [OPTION]... SCRIPT\n", ""},
    {"runner version", "./pelkaronde-script --version", 0,
     "pelkaronde-script " PELKARONDE_VERSION "\n", ""},
    {"runner without a script", "./pelkaronde-script --slow", 2, "",
     "pelkaronde-script: missing SCRIPT"},
    {"runner unknown option", "./pelkaronde-script --fullscreen x.script", 2, "",
     "pelkaronde-script: unknown option '--fullscreen'"},
    {"runner converting and running", "./pelkaronde-script --compact --at 5 x.play", 2, "",
     "pelkaronde-script: --compact and --text go alone, with the recording only"},
    {"runner converting both ways", "./pelkaronde-script --text --compact x.play", 2, "",
     "pelkaronde-script: --compact and --text go alone, with the recording only"},
    {"runner linking and converting", "./pelkaronde-script --link --text x.play", 2, "",
     "pelkaronde-script: --compact, --text and --link go alone, with the recording (and --page) "
     "only"},
    {"runner linking and running", "./pelkaronde-script --link --output o x.play", 2, "",
     "pelkaronde-script: --compact, --text and --link go alone, with the recording (and --page) "
     "only"},
    {"runner page without a link", "./pelkaronde-script --page https://example.org/ x.play", 2, "",
     "pelkaronde-script: --page goes with --link only"},
    {"runner page with a blank", "./pelkaronde-script --link --page 'https://e.org/a b/' x.play", 2,
     "",
     "pelkaronde-script: --page: the page's address: position 16: ' ' has no place in a page's "
     "address"},
    {"tune help", "./pelkaronde-tune --help", 0, "usage: pelkaronde-tune [OPTION]... MUSIC...\n",
     ""},
    {"tune without music", "./pelkaronde-tune", 2, "", "pelkaronde-tune: nothing to play"},
};

// The cases run one after another, each as its own shell command, and the same out and err files
// are reused by each.
TEST(CommandLine, ProgramsAnswerAsTheUsageSays) {
  const fs::path dir = fs::path(PELKARONDE_BINARY_DIR) / "test-output" / "command_line";
  fs::create_directories(dir);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // The build folder is the working folder, so ./pelkaronde and its data are found there. env
    // takes the cases' -u options. Both streams go to files, and standard input is /dev/null so
    // that no program can wait on the terminal.
    const std::string command = "cd '" PELKARONDE_BINARY_DIR "' && env " + std::string(c.command) +
                                " > '" + (dir / "out").string() + "' 2> '" +
                                (dir / "err").string() + "' < /dev/null";
    const int status = std::system(command.c_str());
    // A program killed by a signal has no exit status to compare, so the assertion ends the whole
    // test there rather than reading WEXITSTATUS.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.status);
    const std::string out = slurp(dir / "out"), err = slurp(dir / "err");
    // Only the start of standard output is compared: for help, the usage line, with the rest of
    // the help text free to change. An empty expectation matches any output.
    EXPECT_EQ(out.substr(0, std::string(c.out).size()), c.out) << out;
    // An empty expected line means standard error must be wholly empty, not merely lacking some
    // line.
    if (*c.err == '\0') {
      EXPECT_EQ(err, "");
    } else {
      // Built by appending: GCC's Release build misreads "\n" + text.
      std::string lines = "\n", line = "\n";
      // Both sides get a leading newline and the expected line a trailing one, so a line matches
      // only whole. With err "pelkaronde: unknown option '--fast'\nusage: ...", the search finds
      // "\npelkaronde: unknown option '--fast'\n" though it is the first line, while a longer line
      // that only begins with it would not match.
      lines += err;
      line += c.err;
      line += '\n';
      EXPECT_NE(lines.find(line), std::string::npos) << err;
    }
    // A wrong command line is followed by the usage, on standard error.
    if (c.status == 2) {
      // The newline before usage requires at least one line ahead of it, here the error's own.
      EXPECT_NE(err.find("\nusage: "), std::string::npos) << err;
    }
  }
}

// The runner writes a recording in either form, byte for byte, and refuses
// in one line what has no compact form or cannot be read.
TEST(CommandLine, TheRunnerWritesARecordingInEitherForm) {
  const fs::path dir = fs::path(PELKARONDE_BINARY_DIR) / "test-output" / "command_line_forms";
  // Emptied first so that out, err and the converted files of an earlier run cannot pass for this
  // run's.
  fs::remove_all(dir);
  fs::create_directories(dir);
  // The recording ends in a comment line. Since output is compared whole below, a round trip must
  // give that line back too, not only the actions.
  const std::string recording =
      "pelkaronde-recording 1\nstart 10:00:00.00\nfile PELKAR.SLW -\nat 0 key n\n"
      "at 13.25 mouse 1 2\nat 26.5 mouse 3 1\nat 30 press\nat 31 release\nend 5000\n"
      "# final score 0, level 1\n";
  // Each std::ofstream is a temporary, closed at the end of its statement, so the files are
  // complete before any command runs.
  std::ofstream(dir / "game.play") << recording;
  std::ofstream(dir / "plain.script") << "at 0 key n\n";
  // Its third line holds an escape byte. The expected messages show it written back as the four
  // characters \x1b, not as the raw byte.
  std::ofstream(dir / "wrong.play") << "pelkaronde-recording 1\nat 0 key n\nat 9 \x1b[2J\n";
  // Unlike the first test, each case here compares the whole of both streams. The chained cases
  // name the runner again after && for their second command.
  const struct {
    const char* name;
    std::string command;  // in dir
    int status;
    std::string out;  // the whole of standard output ("" for none)
    std::string err;  // the whole of standard error
  } cases[] = {
      {"text to compact and back",
       "--compact game.play > game.pkr && " +
           std::string("'" PELKARONDE_BINARY_DIR "/pelkaronde-script' --text game.pkr"),
       0, recording, ""},
      {"text as it is", "--text game.play", 0, recording, ""},
      {"a play script as it is", "--text plain.script", 0, "at 0 key n\n", ""},
      {"a play script", "--compact plain.script", 2, "",
       "pelkaronde-script: a play script that is no recording (its first line is not "
       "'pelkaronde-recording 2') has no compact form: only a recording of a game has\n"},
      {"a wrong recording", "--compact wrong.play", 2, "",
       "pelkaronde-script: script line 3: unknown action '\\x1b[2J'\n"},
      {"a wrong recording's text", "--text wrong.play", 2, "",
       "pelkaronde-script: script line 3: unknown action '\\x1b[2J'\n"},
      {"a compact recording cut short",
       "--compact game.play | head -c 20 > cut.pkr && " +
           std::string("'" PELKARONDE_BINARY_DIR "/pelkaronde-script' --text cut.pkr"),
       2, "", "pelkaronde-script: compact recording: its body ends early (cut short?)\n"},
      {"no such file", "--compact none.play", 2, "",
       "pelkaronde-script: cannot read script none.play: No such file or directory\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Run inside dir, so the cases name their files without a folder. The runner is reached by its
    // full path in the build folder.
    const std::string command = "cd '" + dir.string() +
                                "' && '" PELKARONDE_BINARY_DIR "/pelkaronde-script' " + c.command +
                                " > out 2> err";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.status);
    EXPECT_EQ(slurp(dir / "out"), c.out);
    EXPECT_EQ(slurp(dir / "err"), c.err);
  }
}

// A recording's link stands for its file: the runner writes one, reads one
// in each of its shapes back to the very text, and the window and the
// runner refuse a broken one in one line, before any window opens.
TEST(CommandLine, ALinkStandsForTheRecordingsFile) {
  const fs::path dir = fs::path(PELKARONDE_BINARY_DIR) / "test-output" / "command_line_links";
  fs::remove_all(dir);
  fs::create_directories(dir);
  // The same kind of recording as above; every link made from it must read back to exactly this
  // text.
  const std::string recording =
      "pelkaronde-recording 1\nstart 10:00:00.00\nfile PELKAR.SLW -\nat 0 key n\n"
      "at 13.25 mouse 1 2\nat 30 press\nat 31 release\nend 5000\n# final score 0, level 1\n";
  std::ofstream(dir / "game.play") << recording;
  std::ofstream(dir / "plain.script") << "at 0 key n\n";
  const std::string runner = "'" PELKARONDE_BINARY_DIR "/pelkaronde-script'";
  // A shell command substitution in double quotes, so the link stays one argument. Each case that
  // uses it makes the link afresh when it runs.
  const std::string link = "\"$(" + runner + " --link game.play)\"";
  const std::string wrongLetter =
      "link: position 11: '*' is not a letter of base64url (A-Z, a-z, 0-9, - and _)\n";
  // Runners in build folders of their own, whose settings name the game's
  // page, or something that is no address.
  for (const auto& [folder, setting] : {std::pair{"paged", "page = https://example.org/pk/\n"},
                                        std::pair{"unpaged", "volume = 50\npage = a b\n"}}) {
    fs::create_directories(dir / folder);
    fs::copy_file(PELKARONDE_BINARY_DIR "/pelkaronde-script", dir / folder / "pelkaronde-script");
    std::ofstream(dir / folder / "pelkaronde.conf") << setting;
  }
  // Cases that pipe into cut compare only the link's start, which shows where the page and the
  // fragment go without comparing the whole encoding.
  const struct {
    const char* name;
    std::string command;  // in dir
    int status;
    std::string out;  // the whole of standard output
    std::string err;  // the whole of standard error
  } cases[] = {
      {"the fragment alone", runner + " --link game.play | cut -c1-13", 0, "#watch=iVBLUg\n", ""},
      {"on a page",
       runner + " --link --page https://example.org/pk/index.html game.play | cut -c1-44", 0,
       "https://example.org/pk/index.html#watch=iVBL\n", ""},
      {"on the page of the settings", "paged/pelkaronde-script --link game.play | cut -c1-34", 0,
       "https://example.org/pk/#watch=iVBL\n", ""},
      {"--page over the settings",
       "paged/pelkaronde-script --link --page http://e.org/ game.play | cut -c1-24", 0,
       "http://e.org/#watch=iVBL\n", ""},
      {"settings that name no page's address",
       "(unpaged/pelkaronde-script --link game.play | cut -c1-13)", 0, "#watch=iVBLUg\n",
       "pelkaronde-script: " + (dir / "unpaged" / "pelkaronde.conf").string() +
           ":2: page = \"a b\" is no page's address; the link is made without it\n"},
      {"a whole link back to the text",
       runner + " --text \"$(" + runner + " --link --page https://example.org/pk/ game.play)\"", 0,
       recording, ""},
      {"the fragment back to the text", runner + " --text " + link, 0, recording, ""},
      {"watch= back to the text",
       runner + " --text \"$(" + runner + " --link game.play | cut -c2-)\"", 0, recording, ""},
      {"a link of a link", runner + " --text \"$(" + runner + " --link " + link + ")\"", 0,
       recording, ""},
      {"a link played", runner + " " + link, 0, "final score: 0 level 1\nended: end at 5000 ms\n",
       ""},
      {"a play script has none", runner + " --link plain.script", 2, "",
       "pelkaronde-script: a play script that is no recording (its first line is not "
       "'pelkaronde-recording 2') has no compact form: only a recording of a game has\n"},
      {"a broken link converted", runner + " --text 'watch=iVBL*gE'", 2, "",
       "pelkaronde-script: " + wrongLetter},
      {"a broken link played", runner + " 'https://example.org/#watch=iVBL*gE'", 2, "",
       "link: position 32: '*' is not a letter of base64url (A-Z, a-z, 0-9, - and _)\n"},
      {"a broken link replayed in the window",
       "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER '" PELKARONDE_BINARY_DIR
       "/pelkaronde' --replay 'watch=iVBL*gE'",
       2, "", "pelkaronde: " + wrongLetter},
      // Taken as a recording: only the window is missing.
      {"a link replayed in the window",
       "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER '" PELKARONDE_BINARY_DIR
       "/pelkaronde' --replay " +
           link,
       1, "",
       "pelkaronde: cannot open a window: no display found (DISPLAY unset, WAYLAND_DISPLAY "
       "unset)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The redirections follow the case's whole command, and on a plain pipeline they bind to its
    // last command only. That is why the unpaged case wraps its pipeline in parentheses: so that
    // the runner's warning reaches err.
    const std::string command = "cd '" + dir.string() + "' && " + c.command + " > out 2> err";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.status);
    EXPECT_EQ(slurp(dir / "out"), c.out);
    EXPECT_EQ(slurp(dir / "err"), c.err);
  }
}

// A script without a `dir` line plays on the game's folders (here the build
// folder, which holds the data) and takes the game's options: --slow stands
// for a PELKAR.SLW that is nowhere on disk.
TEST(CommandLine, TheRunnerWithoutADirLineTakesTheGamesFoldersAndSlow) {
  const fs::path dir = fs::path(PELKARONDE_BINARY_DIR) / "test-output" / "command_line_slow";
  fs::remove_all(dir);
  fs::create_directories(dir / "player");
  // The script presses n at once and, at 3000, writes the game's state to pace.json in the
  // --output folder, where the test reads it.
  std::ofstream(dir / "pace.script") << "at 0 key n\nat 3000 state pace.json\n";
  for (const bool slow : {false, true}) {
    SCOPED_TRACE(slow ? "slow" : "normal");
    const fs::path outputs = dir / (slow ? "slow" : "normal");
    // --user-dir points at an empty folder and the script names no folder, so the data comes from
    // the build folder. The same script runs once without and once with --slow.
    const std::string command = "'" PELKARONDE_BINARY_DIR "/pelkaronde-script' --user-dir '" +
                                (dir / "player").string() + "' --output '" + outputs.string() +
                                "'" + (slow ? " --slow '" : " '") + (dir / "pace.script").string() +
                                "' > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string state = slurp(outputs / "pace.json");
    // flowPeriod reads 0 normally and 1 under --slow, which shows the option took effect though no
    // PELKAR.SLW exists.
    EXPECT_NE(state.find(slow ? "\"flowPeriod\":1" : "\"flowPeriod\":0"), std::string::npos)
        << state;
  }
  // The player's folder is still empty after both runs, so running a script wrote nothing there.
  EXPECT_TRUE(fs::is_empty(dir / "player"));
}

// Every option a program's --help lists is in the README's and the manual
// page's lists of options: the three cannot drift apart.
TEST(CommandLine, EveryOptionIsInTheReadmeAndTheManual) {
  // The manual is checked in its template form, pelkaronde.6.in, taken from the source folder.
  const std::string readme = slurp(fs::path(PELKARONDE_SOURCE_DIR) / "README.md");
  const std::string manual = slurp(fs::path(PELKARONDE_SOURCE_DIR) / "data" / "pelkaronde.6.in");
  for (const char* program : {"pelkaronde", "pelkaronde-script"}) {
    SCOPED_TRACE(program);
    // One file, overwritten for each program in turn.
    const fs::path help = fs::path(PELKARONDE_BINARY_DIR) / "test-output" / "help.txt";
    fs::create_directories(help.parent_path());
    const std::string command =
        std::string("'" PELKARONDE_BINARY_DIR "/") + program + "' --help > '" + help.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::istringstream lines(slurp(help));
    int options = 0;
    for (std::string line; std::getline(lines, line);) {
      // Only lines that start with two spaces and -- count as options. Usage lines, headings and
      // wrapped descriptions are skipped.
      if (line.rfind("  --", 0) != 0) continue;
      // The name runs from the dashes to the first space or equals sign. A line such as "
      // --scaling=MODE ..." gives --scaling, and "  --user-dir DIR ..." gives --user-dir.
      const std::string name = line.substr(2, line.find_first_of(" =", 2) - 2);
      ++options;
      // The README must hold the name right after a backtick, that is, written as code.
      EXPECT_NE(readme.find("`" + name), std::string::npos) << name << " is not in the README";
      // The manual writes each hyphen as \-.
      std::string escaped;
      // For example, --user-dir is sought in the manual as \-\-user\-dir.
      for (const char c : name) escaped += c == '-' ? std::string("\\-") : std::string(1, c);
      EXPECT_NE(manual.find(escaped), std::string::npos) << name << " is not in the manual";
    }
    // More than four matched lines shows the help was parsed at all. Without this, a help whose
    // layout changed so that no line matched would pass with nothing checked.
    EXPECT_GT(options, 4);
  }
}

}  // namespace
