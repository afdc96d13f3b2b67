// How far modbench's counts move from seed to seed, computed over its reports from many
// seeds (cheap: the bulk call reads each trial off the generator's cycle), beside what
// independent draws would give: the binomial spread that unibench's counts follow.
//
// Usage: modbench_spread [SEEDS [COUNTS]]   (default 20000 seeds). COUNTS, when named,
// receives for gnuplot the counts of 5 and of 9995 of every trial, one trial a line, then
// after two blank lines the averages of every report, one report a line.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <string>

#include "docs/modbench_spread.h"
#include "experiment/experiment_constants.h"

namespace {

using namespace modbias;

// A binomial count of `draws` draws of probability p, and the average of `trials` of them.
struct binomial {
  double p;
  double mean() const { return static_cast<double>(draws_per_trial) * p; }
  double trial() const { return std::sqrt(mean() * (1.0 - p)); }
  double average() const { return trial() / std::sqrt(static_cast<double>(trial_count)); }
};

void write_row(const char* program, int value, const char* probability, double mean,
               const char* trial, const char* average) {
  std::printf("| %s | %d | %s | %.1f | %s | %s |\n", program, value, probability, mean, trial,
              average);
}

std::string plus_minus(double x) {
  char text[32];
  std::snprintf(text, sizeof text, "±%.1f", x);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 3) {
    std::cerr << "usage: modbench_spread [SEEDS [COUNTS]]\n";
    return 2;
  }
  const auto seed_count = static_cast<std::uint32_t>(argc >= 2 ? std::stoul(argv[1]) : 20000);
  if (seed_count == 0) {
    std::cerr << "modbench_spread: SEEDS must be at least 1\n";
    return 2;
  }
  const auto seeds = seeds_along_cycle(seed_count);
  const auto counts =
      modbench_trial_counts(seeds, trial_count, static_cast<std::uint64_t>(draws_per_trial));
  const report_spread spread = spread_of_reports(counts, trial_count);

  if (argc == 3) {
    std::ofstream out(argv[2]);
    out << "# the counts of " << low_value << " and of " << high_value << " in each trial of "
        << draws_per_trial << " draws, " << trial_count << " trials a seed, " << seed_count
        << " seeds along the cycle; then the averages of each seed's trials\n";
    for (const watched_counts& c : counts) {
      out << c.low << ' ' << c.high << '\n';
    }
    out << "\n\n" << std::setprecision(10);
    for (const report_averages& a : averages_of_reports(counts, trial_count)) {
      out << a.low << ' ' << a.high << '\n';
    }
    out.close();
    if (!out) {
      std::cerr << "modbench_spread: cannot write " << argv[2] << '\n';
      return 1;
    }
  }

  constexpr binomial low_binomial{4.0 / 32768.0};
  constexpr binomial high_binomial{3.0 / 32768.0};
  constexpr binomial uniform_binomial{1.0 / value_range};
  std::printf("Over %u seeds spread evenly along the 15-bit generator's cycle: the mean and "
              "standard deviation of a trial's count (10^9 draws) and of the average of %d "
              "trials, beside the binomial figures of independent draws.\n\n",
              seed_count, trial_count);
  std::printf("| program | value | figures | mean count | spread of a trial | spread of the "
              "average |\n|---|---|---|---:|---:|---:|\n");
  write_row("modbench", low_value, "computed over the seeds", spread.trial_low.mean,
            plus_minus(spread.trial_low.deviation).c_str(),
            plus_minus(spread.average_low.deviation).c_str());
  write_row("modbench", low_value, "binomial, p = 4/32768", low_binomial.mean(),
            plus_minus(low_binomial.trial()).c_str(), plus_minus(low_binomial.average()).c_str());
  write_row("modbench", high_value, "computed over the seeds", spread.trial_high.mean,
            plus_minus(spread.trial_high.deviation).c_str(),
            plus_minus(spread.average_high.deviation).c_str());
  write_row("modbench", high_value, "binomial, p = 3/32768", high_binomial.mean(),
            plus_minus(high_binomial.trial()).c_str(),
            plus_minus(high_binomial.average()).c_str());
  for (const int value : {low_value, high_value}) {
    write_row("unibench", value, "binomial, p = 1/10000", uniform_binomial.mean(),
              plus_minus(uniform_binomial.trial()).c_str(),
              plus_minus(uniform_binomial.average()).c_str());
  }
  return 0;
}
