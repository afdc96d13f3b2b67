#pragma once

#include <string>
#include <string_view>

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
// error, in one write, before any work; returns 2, the status of a bad command line.
int refuse_command_line(std::string_view program, std::string_view reason);

}  // namespace modbias
