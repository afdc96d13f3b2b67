#include "experiment/program_exit.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "experiment/write_failure.h"

std::error_code close_standard_output() {
  errno = 0;
  if (std::fflush(stdout) != 0) {
    return write_failure();
  }
  // The descriptor rather than fclose(stdout): std::cout flushes the stdout FILE once more
  // at exit, so the FILE must stay open.
  if (::close(STDOUT_FILENO) != 0) {
    return write_failure();
  }
  return {};
}

void write_failure_line(std::ostream& err, std::string_view program, std::string_view what,
                        std::string_view reason) {
  std::string line;
  line.reserve(program.size() + what.size() + reason.size() + 5);
  line.append(program).append(": ").append(what).append(": ").append(reason).append("\n");
  // std::cerr is unbuffered: each insertion would be a write of its own.
  err.write(line.data(), static_cast<std::streamsize>(line.size()));
  err.flush();
}

int finish_report(std::string_view program, std::error_code report_failure, std::ostream& err,
                  const output_closer& close_output) {
  const std::error_code failure = report_failure ? report_failure : close_output();
  if (!failure) {
    return 0;
  }
  write_failure_line(err, program, "cannot write to standard output", failure.message());
  return 1;
}
