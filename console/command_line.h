#pragma once

#include <iostream>
#include <string>
#include <string_view>

#include "console/checked_output.h"

namespace modbias {

// Whether a tool was asked for its usage: --help as its one argument.
inline bool asks_for_usage(int argc, char** argv) {
  return argc == 2 && std::string_view(argv[1]) == "--help";
}

// The usage line asked for: on standard output, checked as any report. Returns the status.
inline int print_usage(std::string_view program, std::string_view usage) {
  checked_output out;
  out.write(std::string(usage) + '\n');
  return finish_output(program, out, std::cerr);
}

// The usage line after a bad command line: on standard error in one write, status 2,
// before any work.
inline int refuse_command_line(std::string_view usage) {
  const std::string line = std::string(usage) + '\n';
  std::cerr.write(line.data(), static_cast<std::streamsize>(line.size()));
  std::cerr.flush();
  return 2;
}

}  // namespace modbias
