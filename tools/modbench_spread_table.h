#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "experiment/experiment_constants.h"
#include "tools/modbench_spread.h"

namespace modbias {

// The spread of a trial's count and of the ten-trial average, computed over `seed_count`
// seeds, beside the binomial figures of independent draws: the table the README quotes.
inline std::string modbench_spread_table(std::uint32_t seed_count, const report_spread& spread) {
  // A binomial count of a trial's draws of probability p, and the average of the trials.
  struct binomial {
    double p;
    double mean() const { return static_cast<double>(draws_per_trial) * p; }
    double trial() const { return std::sqrt(mean() * (1.0 - p)); }
    double average() const { return trial() / std::sqrt(static_cast<double>(trial_count)); }
  };
  std::string table;
  const auto append = [&table](const char* format, auto... values) {
    char line[256];
    std::snprintf(line, sizeof line, format, values...);
    table += line;
  };
  const auto row = [&append](const char* program, int value, const char* figures, double mean,
                             double trial, double average) {
    append("| %s | %d | %s | %.1f | ±%.1f | ±%.1f |\n", program, value, figures, mean, trial,
           average);
  };
  constexpr binomial low_binomial{4.0 / 32768.0};
  constexpr binomial high_binomial{3.0 / 32768.0};
  constexpr binomial uniform_binomial{1.0 / value_range};
  append("Over %u seeds spread evenly along the 15-bit generator's cycle: the mean and "
         "standard deviation of a trial's count (10^9 draws) and of the average of %d "
         "trials, beside the binomial figures of independent draws.\n\n",
         seed_count, trial_count);
  table += "| program | value | figures | mean count | spread of a trial | spread of the "
           "average |\n|---|---|---|---:|---:|---:|\n";
  row("modbench", low_value, "computed over the seeds", spread.trial_low.mean,
      spread.trial_low.deviation, spread.average_low.deviation);
  row("modbench", low_value, "binomial, p = 4/32768", low_binomial.mean(), low_binomial.trial(),
      low_binomial.average());
  row("modbench", high_value, "computed over the seeds", spread.trial_high.mean,
      spread.trial_high.deviation, spread.average_high.deviation);
  row("modbench", high_value, "binomial, p = 3/32768", high_binomial.mean(),
      high_binomial.trial(), high_binomial.average());
  for (const int value : {low_value, high_value}) {
    row("unibench", value, "binomial, p = 1/10000", uniform_binomial.mean(),
        uniform_binomial.trial(), uniform_binomial.average());
  }
  return table;
}

}  // namespace modbias
