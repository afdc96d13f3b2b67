#include "programs/modbench/modbench_program.h"

#include <cerrno>

#include "experiment/run_trials.h"
#include "experiment/write_failure.h"
#include "sources/stdlib_source.h"

int run_modbench(std::ostream& out, std::ostream& err) {
  stdlib_source source;
  errno = 0;
  out << "RAND_MAX = " << stdlib_source::rand_max << std::endl;
  std::error_code failure = out ? std::error_code() : write_failure();
  if (!failure) {
    failure = run_trials(source, report_layout::plain, out);
  }
  if (failure) {
    err << "modbench: cannot write to standard output: " << failure.message() << std::endl;
    return 1;
  }
  return 0;
}
