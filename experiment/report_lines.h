#pragma once

#include <cerrno>
#include <ostream>
#include <system_error>

#include "console/failure_line.h"
#include "experiment/report_layout.h"

namespace modbias {

// The three kinds of report line. Each ends with std::endl, so it is flushed at once.
void write_trial_line(std::ostream& out, report_layout layout, int trial_number, int low_count,
                      int high_count);
void write_rule_line(std::ostream& out);
void write_averages_line(std::ostream& out, report_layout layout, double low_average,
                         double high_average);

// Writes with `write(out)` and returns why that failed, or an empty error code. errno is
// cleared first, so a value left over from earlier work is never taken for the cause.
template <class Write>
[[nodiscard]] std::error_code write_checked(std::ostream& out, Write&& write) {
  errno = 0;
  write(out);
  return out ? std::error_code() : last_write_failure();
}

}  // namespace modbias
