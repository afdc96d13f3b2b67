#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The command line of every program of the project that reads one, as coreutils' do: a
// refusal names what is wrong and points to --help, status 2; -h and --help on standard
// output; --version from the project's version.
namespace modbias {

// Whether `argument` asks for the usage: -h or --help.
inline bool asks_for_help(std::string_view argument) {
  return argument == "-h" || argument == "--help";
}

// "<program> (modulo-bias-benches) <version>", a line.
std::string version_text(std::string_view program);

// `text` on standard output, checked and closed as any report: 0, or 1 with one line on
// standard error when it could not be written whole.
int print_text(std::string_view program, std::string_view text);

// "<program>: <reason>" and "Try '<program> --help' for more information." on standard
// error, in one write, before any work; returns 2, the status of a bad command line. A
// newline in the reason (an argument it quotes) becomes a space: the reason stays a line.
int refuse_command_line(std::string_view program, std::string_view reason);

// A command line of operands alone, as the tools take: -h, --help and --version only as
// the one argument; "--" ends the options, so that operands after it may start with '-';
// any other argument starting with '-' is refused, never taken for a file or a count.
struct operand_line {
  std::vector<std::string_view> operands;
  // Set when the run has already ended: the help or the version written, or a refusal.
  std::optional<int> ended_with;
};
// Reads argv[1..argc): `help` on standard output for -h or --help, the version for
// --version; refuses an unknown option, a help or version among other arguments, and
// operands past `most_operands`.
operand_line read_operands(std::string_view program, int argc, const char* const* argv,
                           std::string_view help, std::size_t most_operands);

// How a refusal quotes an argument: 'text'.
std::string quoted(std::string_view argument);

}  // namespace modbias
