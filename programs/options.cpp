/*
 * Reads a program's command line against a table of long options and writes its help.
 * readCommandLine walks the arguments once. Operands are collected and passed to takeOperand, and
 * each option is found by name, with its value handed to its take. The first problem stops the
 * reading: one line and the usage go to err, and the Reading carries 2. --help and --version are
 * built in, are answered on out with 0, and are listed after the table's options.
 */
#include "programs/options.hpp"

#include <algorithm>
#include <cstddef>
#include <sstream>

#include "host/pc/shown_text.hpp"

namespace programs {
namespace {

// The built-ins are matched by name before the table is searched, so a table option called help or
// version is never reached.
struct Builtin {
  const char* name;
  const char* help;
};
constexpr Builtin kHelp{"help", "show this help and exit"};
constexpr Builtin kVersion{"version", "show the version and exit"};

// With two options of one name, the first in the table wins.
const Option* find(const CommandLine& line, const std::string& name) {
  for (const Option& option : line.options) {
    if (option.name == name) return &option;
  }
  return nullptr;
}

// For program "pelk" with operands "FILE" this gives "usage: pelk [OPTION]... FILE".
std::string usageLine(const CommandLine& line) {
  std::string text = "usage: ";
  text += line.program;
  text += " [OPTION]...";
  if (!line.operands.empty()) text += " " + line.operands;
  return text;
}

// What a wrong command line gets: one line saying what is wrong, then the usage.
Reading refuse(const CommandLine& line, const std::string& problem, std::ostream& err) {
  // The problem quotes what was typed: shown with its control bytes escaped.
  err << line.program << ": " << host::shownText(problem) << "\n" << usage(line);
  return Reading{2, {}};
}

}  // namespace

const char* version() {
  return PELKARONDE_VERSION;
}

std::string usage(const CommandLine& line) {
  struct Row {
    std::string left, help;
  };
  std::vector<Row> rows;
  for (const Option& option : line.options) {
    rows.push_back(
        {"--" + option.name + (option.value.empty() ? "" : " " + option.value), option.help});
  }
  for (const Builtin& builtin : {kHelp, kVersion}) {
    rows.push_back({std::string("--") + builtin.name, builtin.help});
  }
  // Each left column is padded to the widest plus two spaces: with widths 14 and 9, the shorter
  // row gets 7 spaces before its help.
  std::size_t width = 0;
  for (const Row& row : rows) width = std::max(width, row.left.size());
  std::ostringstream text;
  text << usageLine(line) << "\n" << line.purpose << "\n\nOptions:\n";
  for (const Row& row : rows) {
    text << "  " << row.left << std::string(width - row.left.size() + 2, ' ') << row.help << "\n";
  }
  if (!line.notes.empty()) text << "\n" << line.notes;
  return text.str();
}

Reading readCommandLine(const CommandLine& line, const std::vector<std::string>& arguments,
                        std::ostream& out, std::ostream& err) {
  Reading reading;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // An empty argument, a lone "-", anything not starting with '-', and everything after "--" are
    // operands.
    if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
      reading.operands.push_back(argument);
      if (line.takeOperand) line.takeOperand(argument);
      continue;
    }
    if (argument == "--") {
      optionsEnded = true;
      continue;
    }
    // Single-dash options such as -h are refused, since only long options are read.
    if (argument.compare(0, 2, "--") != 0) {
      return refuse(line, "unknown option '" + argument + "'", err);
    }
    const std::size_t equals = argument.find('=');
    // For "--data-dir=/x" the '=' is at 10, so the name is the 8 characters from index 2,
    // "data-dir". Without '=', npos takes the rest.
    const std::string name = argument.substr(2, equals == std::string::npos ? equals : equals - 2);
    const bool valueAttached = equals != std::string::npos;
    // A built-in ends the reading at once: later arguments and the operand counts go unchecked,
    // though earlier options have already been taken.
    if (name == kHelp.name || name == kVersion.name) {
      if (valueAttached) return refuse(line, "--" + name + " takes no value", err);
      if (name == kHelp.name) {
        out << usage(line);
      } else {
        out << line.program << " " << version() << "\n";
      }
      return Reading{0, {}};
    }
    const Option* option = find(line, name);
    if (option == nullptr) return refuse(line, "unknown option '--" + name + "'", err);
    std::string value;
    if (option->value.empty()) {
      if (valueAttached) return refuse(line, "--" + name + " takes no value", err);
    } else if (valueAttached) {
      value = argument.substr(equals + 1);
    } else if (i + 1 < arguments.size()) {
      // The next argument is used as the value even when it starts with '-'.
      value = arguments[++i];
    } else {
      return refuse(line, "--" + name + " wants a value (" + option->value + ")", err);
    }
    // An option without a take accepts its value and drops it.
    const std::string problem = option->take ? option->take(value) : std::string();
    if (!problem.empty()) return refuse(line, "--" + name + ": " + problem, err);
  }
  const int count = static_cast<int>(reading.operands.size());
  if (count < line.minOperands) {
    return refuse(line, "missing " + (line.operands.empty() ? "operand" : line.operands), err);
  }
  // A negative maxOperands sets no upper bound. The first surplus operand is named: with a maximum
  // of 1 and operands a b c, it is 'b'.
  if (line.maxOperands >= 0 && count > line.maxOperands) {
    return refuse(line, "unexpected argument '" + reading.operands[line.maxOperands] + "'", err);
  }
  return reading;
}

Reading readCommandLine(const CommandLine& line, int argc, const char* const* argv,
                        std::ostream& out, std::ostream& err) {
  std::vector<std::string> arguments;
  // argv[0] is skipped; the name shown in messages is line.program.
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  return readCommandLine(line, arguments, out, err);
}

}  // namespace programs
