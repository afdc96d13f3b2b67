/*
 * Reads the arguments of a tool that takes operands alone, and writes the replies that end a run
 * early: help, version or a refusal. read_operands takes the arguments in order and returns at the
 * first one that ends the run, with the exit status in ended_with. A caller must check that before
 * using the operands, which then hold only what was read so far.
 */
#include "console/command_line.h"

#include <algorithm>
#include <iostream>

#include "console/checked_output.h"

namespace modbias {

std::string version_text(std::string_view program) {
  return std::string(program) + " (modulo-bias-benches) " MODBIAS_VERSION "\n";
}

int print_text(std::string_view program, std::string_view text) {
  checked_output out;
  out.write(text);
  return finish_output(program, out, std::cerr);
}

int refuse_command_line(std::string_view program, std::string_view reason) {
  std::string one_line(reason);
  std::replace(one_line.begin(), one_line.end(), '\n', ' ');
  const std::string lines = std::string(program) + ": " + one_line + "\nTry '" +
                            std::string(program) + " --help' for more information.\n";
  std::cerr.write(lines.data(), static_cast<std::streamsize>(lines.size()));
  std::cerr.flush();
  return 2;
}

std::string quoted(std::string_view argument) {
  std::string text;
  text.reserve(argument.size() + 2);
  text.push_back('\'');
  text.append(argument);
  text.push_back('\'');
  return text;
}

operand_line read_operands(std::string_view program, int argc, const char* const* argv,
                           std::string_view help, std::size_t most_operands) {
  // Skips argv[0]; with argc 0 both ends are argv, so the list is empty instead of a range running
  // backwards.
  const std::vector<std::string_view> arguments(argv + std::min(argc, 1), argv + argc);
  // Counts the whole command line, so "--help x" is refused although --help comes first; an empty
  // result means that the text may be printed.
  const auto alone = [&](std::string_view option) -> std::optional<int> {
    if (arguments.size() != 1) {
      return refuse_command_line(program, std::string(option) + " takes no other argument");
    }
    return std::nullopt;
  };
  operand_line line;
  bool options_ended = false;
  for (const std::string_view argument : arguments) {
    // A lone "-" is refused here too, as an unknown option. Once "--" was seen this test is
    // skipped, so "-- -- -x" gives the operands "--" and "-x".
    if (!options_ended && argument.starts_with('-')) {
      if (argument == "--") {
        options_ended = true;
        continue;
      }
      if (asks_for_help(argument)) {
        line.ended_with = alone(argument);
        if (!line.ended_with) {
          line.ended_with = print_text(program, help);
        }
        return line;
      }
      if (argument == "--version") {
        line.ended_with = alone(argument);
        if (!line.ended_with) {
          line.ended_with = print_text(program, version_text(program));
        }
        return line;
      }
      line.ended_with = refuse_command_line(program, "unknown option " + quoted(argument));
      return line;
    }
    // Tested before the push: with most_operands 2, the third operand is refused and two stay in
    // the list.
    if (line.operands.size() == most_operands) {
      line.ended_with = refuse_command_line(program, "extra operand " + quoted(argument));
      return line;
    }
    // Operands are views of argv's strings, not copies, so they are valid only as long as those
    // strings.
    line.operands.push_back(argument);
  }
  return line;
}

}  // namespace modbias
