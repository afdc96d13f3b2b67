#pragma once

#include <ostream>
#include <system_error>

#include "experiment/draw_source.h"
#include "experiment/experiment_constants.h"
#include "experiment/report_layout.h"
#include "experiment/report_lines.h"

namespace modbias {

// Runs the ten trials on `source` and writes the report to `out`, each trial line as soon
// as its trial ends. Stops drawing at the first line that cannot be written and returns
// why; returns an empty error code once the whole report is written.
template <draw_source Source>
[[nodiscard]] std::error_code run_trials(Source& source, report_layout layout,
                                         std::ostream& out) {
  double low_sum = 0.0;
  double high_sum = 0.0;
  int trial_number = 0;
  std::error_code failure;
  count_watched_stretches(
      source, static_cast<std::uint64_t>(draws_per_trial), trial_count, low_value, high_value,
      [&](const watched_counts& counts) {
        ++trial_number;
        const int low_count = static_cast<int>(counts.low);
        const int high_count = static_cast<int>(counts.high);
        failure = write_checked(out, [&](std::ostream& line) {
          write_trial_line(line, layout, trial_number, low_count, high_count);
        });
        low_sum += static_cast<double>(low_count);
        high_sum += static_cast<double>(high_count);
        return !failure;
      });
  if (failure) {
    return failure;
  }
  return write_checked(out, [&](std::ostream& lines) {
    write_rule_line(lines);
    write_averages_line(lines, layout, low_sum / static_cast<double>(trial_count),
                        high_sum / static_cast<double>(trial_count));
  });
}

}  // namespace modbias
