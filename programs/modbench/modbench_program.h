#pragma once

#include <ctime>
#include <ostream>
#include <system_error>

#include "experiment/draw_source.h"
#include "experiment/report_layout.h"
#include "experiment/run_trials.h"
#include "programs/program_run.h"
#include "sources/portable_rand/stdlib_source.h"

namespace modbias {

// modbench's report drawn from `source`: the RAND_MAX header, then the trials in the
// plain layout. Stops at the first line that cannot be written and returns why.
template <draw_source Source>
[[nodiscard]] std::error_code write_modbench_report(Source& source, std::ostream& out) {
  if (const std::error_code failure = write_checked(out, [](std::ostream& line) {
        line << "RAND_MAX = " << stdlib_source::rand_max << std::endl;
      })) {
    return failure;
  }
  return run_trials(source, report_layout::plain, out);
}

// The clock that modbench reads: time(nullptr).
std::time_t read_calendar_clock();

// The whole of modbench: seeds its source from one reading of `read_clock`, writes the
// report to io.out and closes it. Returns the exit status.
int run_modbench(const program_io& io, const seed_reader<std::time_t>& read_clock);

}  // namespace modbias
