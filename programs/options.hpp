// The programs' command lines. Each program lists its options in a table; one
// reader takes them from the arguments and one writer prints the usage from
// the same table, so every program answers --help, --version, an unknown
// option and a missing value alike.
#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace programs {

struct Option {
  std::string name;   // without the leading dashes: "data-dir"
  std::string value;  // what the usage calls its value ("DIR"); empty for a switch
  std::string help;   // one line for the usage
  // Takes the option's value (empty for a switch); returns what is wrong with
  // it, or an empty string when it is taken.
  std::function<std::string(const std::string& value)> take;
};

struct CommandLine {
  CommandLine(std::string program_, std::string operands_, std::string purpose_, int minOperands_,
              int maxOperands_)
      : program(std::move(program_)),
        operands(std::move(operands_)),
        purpose(std::move(purpose_)),
        minOperands(minOperands_),
        maxOperands(maxOperands_) {}

  std::string program;   // "pelkaronde"
  std::string operands;  // the usage's words for the operands ("SCRIPT"); empty for none
  std::string purpose;   // one line saying what the program does
  int minOperands = 0;
  int maxOperands = 0;  // -1: no limit
  std::vector<Option> options;
  // Printed after the options by --help, when not empty: keys, say.
  std::string notes;
  // When set, takes each operand in its place among the options, for
  // programs to which their order matters.
  std::function<void(const std::string& operand)> takeOperand;
};

struct Reading {
  std::optional<int> exitStatus;  // set when the program should end at once with it
  std::vector<std::string> operands;
};

// Reads the arguments after the program's name: "--name VALUE" or
// "--name=VALUE", switches as "--name", operands anywhere, "--" ends the
// options. --help writes the usage to `out` (exit status 0), --version the
// version (0); an unknown option, a missing or refused value or a wrong count
// of operands writes one line and the usage to `err` (2).
Reading readCommandLine(const CommandLine& line, const std::vector<std::string>& arguments,
                        std::ostream& out, std::ostream& err);
Reading readCommandLine(const CommandLine& line, int argc, const char* const* argv,
                        std::ostream& out, std::ostream& err);

std::string usage(const CommandLine& line);

// The version of every program, from the project's own.
const char* version();

}  // namespace programs
