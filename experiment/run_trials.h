#pragma once

#include <cerrno>
#include <iostream>
#include <system_error>

#include "experiment/draw_source.h"
#include "experiment/experiment_constants.h"
#include "experiment/report_layout.h"
#include "experiment/report_lines.h"
#include "experiment/write_failure.h"

namespace experiment_detail {

// The draws of one trial: in one bulk call when the source has one, else one at a time.
template <draw_source Source>
watched_counts draw_trial(Source& source, std::int64_t draws) {
  if constexpr (bulk_draw_source<Source>) {
    return source.count_draws(static_cast<std::uint64_t>(draws), low_value, high_value);
  } else {
    watched_counts counts;
    for (std::int64_t remaining = draws; remaining > 0; --remaining) {
      tally_draw(counts, source(), low_value, high_value);
    }
    return counts;
  }
}

}  // namespace experiment_detail

// Runs the ten trials on `source` and writes the report to `out`, each trial line as soon
// as its trial ends. Stops drawing at the first line that cannot be written and returns
// why; returns an empty error code once the whole report is written.
template <draw_source Source>
[[nodiscard]] std::error_code run_trials(Source& source, report_layout layout,
                                         std::ostream& out = std::cout) {
  double low_sum = 0.0;
  double high_sum = 0.0;
  for (int trial_number = 1; trial_number <= trial_count; ++trial_number) {
    const watched_counts counts = experiment_detail::draw_trial(source, draws_per_trial);
    const int low_count = static_cast<int>(counts.low);
    const int high_count = static_cast<int>(counts.high);
    errno = 0;
    write_trial_line(out, layout, trial_number, low_count, high_count);
    if (!out) {
      return write_failure();
    }
    low_sum += static_cast<double>(low_count);
    high_sum += static_cast<double>(high_count);
  }
  errno = 0;
  write_rule_line(out);
  write_averages_line(out, layout, low_sum / static_cast<double>(trial_count),
                      high_sum / static_cast<double>(trial_count));
  if (!out) {
    return write_failure();
  }
  return {};
}
