#pragma once

#include <cerrno>
#include <ostream>
#include <system_error>

#include "experiment/draw_source.h"
#include "experiment/program_exit.h"
#include "experiment/report_layout.h"
#include "experiment/run_trials.h"
#include "experiment/write_failure.h"
#include "sources/stdlib_source.h"

// modbench's report drawn from `source`: the RAND_MAX header, then the trials in the
// plain layout. Stops at the first line that cannot be written and returns why.
template <draw_source Source>
[[nodiscard]] std::error_code write_modbench_report(Source& source, std::ostream& out) {
  errno = 0;
  out << "RAND_MAX = " << stdlib_source::rand_max << std::endl;
  if (!out) {
    return write_failure();
  }
  return run_trials(source, report_layout::plain, out);
}

// The whole of modbench: seed from the clock, write the report to `out`, close it with
// `close_output`. Returns the exit status: 1, with one line on `err`, when the report
// cannot be written or closed.
int run_modbench(std::ostream& out, std::ostream& err, const output_closer& close_output);
