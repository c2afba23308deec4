/*
 * Tests the command-line reader and the usage writer on a sample program with a switch, a valued
 * option and a checked number. A table of cases runs each argument list through readCommandLine
 * with a fresh Sample and checks the exit status, the first line written, and, for status 2, that
 * the whole usage follows and standard output stays empty. Further tests check the values handed
 * to the options' callbacks, operands taken in order among the options, "--", and the usage's
 * columns and notes.
 */
#include "programs/options.hpp"

#include <gtest/gtest.h>

#include <sstream>

namespace programs {
namespace {

// A program with a switch, a folder and a number that must be at most 100.
struct Sample {
  // Set only by the options' callbacks below; volume stays -1 when --volume is never taken.
  bool slow = false;
  std::string folder;
  int volume = -1;
  // Exactly one operand, so both no operand and two operands are refused.
  CommandLine line{"sample", "FILE", "Does sample things.", 1, 1};

  // The callbacks capture `this`, so each test builds its own Sample where it stays rather than
  // copying one.
  Sample() {
    line.options = {{"slow", "", "go slowly",
                     [this](const std::string&) {
                       slow = true;
                       return std::string();
                     }},
                    {"data-dir", "DIR", "take data from DIR",
                     [this](const std::string& value) {
                       folder = value;
                       return std::string();
                     }},
                    {"volume", "N", "loudness 0 to 100", [this](const std::string& value) {
                       // The size and digit checks come first so that stoi neither throws nor
                       // overflows: "1000" fails on size, "300" passes them and fails on > 100.
                       if (value.empty() || value.size() > 3 ||
                           value.find_first_not_of("0123456789") != std::string::npos ||
                           std::stoi(value) > 100) {
                         return std::string("wants a number from 0 to 100");
                       }
                       volume = std::stoi(value);
                       return std::string();
                     }}};
  }
};

struct Case {
  const char* name;
  std::vector<std::string> arguments;
  std::optional<int> exitStatus;
  const char* firstLine;  // of standard output when it ends well, else of standard error
};

// In "help before a missing operand", --help is answered at once although an unknown option
// follows; control bytes in an option are shown as \x escapes.
const Case kCases[] = {
    {"help", {"--help"}, 0, "usage: sample [OPTION]... FILE"},
    {"help before a missing operand", {"--help", "--nope"}, 0, "usage: sample [OPTION]... FILE"},
    {"version", {"f", "--version"}, 0, "sample " PELKARONDE_VERSION},
    {"unknown long option", {"--nope", "f"}, 2, "sample: unknown option '--nope'"},
    {"unknown short option", {"-x", "f"}, 2, "sample: unknown option '-x'"},
    {"unknown option with a value", {"--nope=3", "f"}, 2, "sample: unknown option '--nope'"},
    {"missing value", {"f", "--data-dir"}, 2, "sample: --data-dir wants a value (DIR)"},
    {"value given to a switch", {"--slow=yes", "f"}, 2, "sample: --slow takes no value"},
    {"refused value",
     {"--volume", "300", "f"},
     2,
     "sample: --volume: wants a number from 0 to 100"},
    {"missing operand", {"--slow"}, 2, "sample: missing FILE"},
    {"extra operand", {"f", "g"}, 2, "sample: unexpected argument 'g'"},
    {"terminal codes in an option",
     {"--\x1b]0;TITLE\x07\x1b[2J", "f"},
     2,
     "sample: unknown option '--\\x1b]0;TITLE\\x07\\x1b[2J'"},
    {"all taken", {"--slow", "f", "--data-dir", "d", "--volume=7"}, std::nullopt, ""},
    {"operand after --", {"--", "--slow"}, std::nullopt, ""},
};

TEST(CommandLine, AnswersEachKindOfArgument) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Sample sample;
    std::ostringstream out, err;
    const Reading reading = readCommandLine(sample.line, c.arguments, out, err);
    EXPECT_EQ(reading.exitStatus, c.exitStatus);
    // Status 0 (help, version) writes to standard output, so only a nonzero status is looked for
    // on standard error.
    const std::string& shown = (c.exitStatus && *c.exitStatus != 0) ? err.str() : out.str();
    // Text up to the first newline; a case that writes nothing compares "" with "".
    EXPECT_EQ(shown.substr(0, shown.find('\n')), c.firstLine);
    if (c.exitStatus == 2) {
      // The one line, then the whole usage; nothing on standard output.
      EXPECT_EQ(shown.substr(shown.find('\n') + 1), usage(sample.line));
      EXPECT_EQ(out.str(), "");
    } else {
      EXPECT_EQ(err.str(), "");
    }
  }
}

TEST(CommandLine, GivesValuesAndOperandsToTheProgram) {
  Sample sample;
  std::ostringstream out, err;
  // "--data-dir=a=b" splits at the first '=', so the value is "a=b".
  const Reading reading = readCommandLine(
      sample.line, {"--data-dir=a=b", "--volume", "100", "--slow", "file"}, out, err);
  EXPECT_FALSE(reading.exitStatus);
  EXPECT_EQ(reading.operands, std::vector<std::string>{"file"});
  EXPECT_EQ(sample.folder, "a=b");
  EXPECT_EQ(sample.volume, 100);
  EXPECT_TRUE(sample.slow);

  // A program to which the order matters takes operands among the options.
  std::string order;
  Sample ordered;
  // Replacing slow's callback logs where the switch falls among the operands.
  ordered.line.options[0].take = [&order](const std::string&) {
    order += "slow ";
    return std::string();
  };
  ordered.line.takeOperand = [&order](const std::string& operand) { order += operand + " "; };
  // No limit, so the three operands a, b and c are all accepted.
  ordered.line.maxOperands = -1;
  readCommandLine(ordered.line, {"a", "--slow", "b", "--data-dir", "d", "c"}, out, err);
  // "d" is --data-dir's value, not an operand, and that option does not log, so it is missing from
  // the order.
  EXPECT_EQ(order, "a slow b c ");

  Sample dashes;
  const Reading literal = readCommandLine(dashes.line, {"--", "--slow"}, out, err);
  EXPECT_EQ(literal.operands, std::vector<std::string>{"--slow"});
  EXPECT_FALSE(dashes.slow);
}

TEST(CommandLine, UsageListsEveryOptionInColumns) {
  Sample sample;
  // The longest option, "--data-dir DIR" (14 characters), sets the column: every help text starts
  // after it plus two spaces, and --help and --version follow the program's own.
  EXPECT_EQ(usage(sample.line),
            "usage: sample [OPTION]... FILE\n"
            "Does sample things.\n"
            "\n"
            "Options:\n"
            "  --slow          go slowly\n"
            "  --data-dir DIR  take data from DIR\n"
            "  --volume N      loudness 0 to 100\n"
            "  --help          show this help and exit\n"
            "  --version       show the version and exit\n");
}

TEST(CommandLine, NotesFollowTheOptions) {
  Sample sample;
  sample.line.notes = "Keys:\n  F12  a picture\n";
  const std::string text = usage(sample.line);
  // 24 is the length of the notes plus the newline just before them.
  EXPECT_EQ(text.substr(text.size() - 24), "\nKeys:\n  F12  a picture\n");
}

}  // namespace
}  // namespace programs
