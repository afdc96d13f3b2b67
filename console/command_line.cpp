#include "console/command_line.h"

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
  const std::string lines = std::string(program) + ": " + std::string(reason) + "\nTry '" +
                            std::string(program) + " --help' for more information.\n";
  std::cerr.write(lines.data(), static_cast<std::streamsize>(lines.size()));
  std::cerr.flush();
  return 2;
}

}  // namespace modbias
