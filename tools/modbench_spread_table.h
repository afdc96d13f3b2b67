#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "experiment/experiment_constants.h"
#include "sources/portable_rand/stdlib_source.h"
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
  // % value_range of the 15-bit generator's raw values: the values below the remainder of
  // the raw values' count have one raw value more than the others.
  constexpr int raw_values = stdlib_source::rand_max + 1;
  constexpr int raw_of_value = raw_values / value_range;
  constexpr auto raw_of = [](int value) {
    return raw_of_value + (value < raw_values % value_range ? 1 : 0);
  };
  constexpr binomial low_binomial{static_cast<double>(raw_of(low_value)) / raw_values};
  constexpr binomial high_binomial{static_cast<double>(raw_of(high_value)) / raw_values};
  constexpr binomial uniform_binomial{1.0 / value_range};
  // The heading says 10^9 draws a trial.
  static_assert(draws_per_trial == 1'000'000'000);
  char low_figures[64];
  char high_figures[64];
  char uniform_figures[64];
  std::snprintf(low_figures, sizeof low_figures, "binomial, p = %d/%d", raw_of(low_value),
                raw_values);
  std::snprintf(high_figures, sizeof high_figures, "binomial, p = %d/%d", raw_of(high_value),
                raw_values);
  std::snprintf(uniform_figures, sizeof uniform_figures, "binomial, p = 1/%d", value_range);
  append("Over %u seeds spread evenly along the 15-bit generator's cycle: the mean and "
         "standard deviation of a trial's count (10^9 draws) and of the average of %d "
         "trials, beside the binomial figures of independent draws.\n\n",
         seed_count, trial_count);
  table += "| program | value | figures | mean count | spread of a trial | spread of the "
           "average |\n|---|---|---|---:|---:|---:|\n";
  row("modbench", low_value, "computed over the seeds", spread.trial_low.mean,
      spread.trial_low.deviation, spread.average_low.deviation);
  row("modbench", low_value, low_figures, low_binomial.mean(), low_binomial.trial(),
      low_binomial.average());
  row("modbench", high_value, "computed over the seeds", spread.trial_high.mean,
      spread.trial_high.deviation, spread.average_high.deviation);
  row("modbench", high_value, high_figures, high_binomial.mean(),
      high_binomial.trial(), high_binomial.average());
  for (const int value : {low_value, high_value}) {
    row("unibench", value, uniform_figures, uniform_binomial.mean(),
        uniform_binomial.trial(), uniform_binomial.average());
  }
  return table;
}

}  // namespace modbias
