// How far modbench's counts move from seed to seed, computed over its reports from many
// seeds (cheap: the bulk call reads each trial off the generator's cycle), beside what
// independent draws would give: the binomial spread that unibench's counts follow.
//
// Usage: modbench_spread [SEEDS [COUNTS]]   (default 20000 seeds). COUNTS, when named,
// receives for gnuplot the counts of 5 and of 9995 of every trial, one trial a line, then
// after two blank lines the averages of every report, one report a line.

#include <cstdint>
#include <iostream>
#include <string>

#include "experiment/experiment_constants.h"
#include "programs/checked_output.h"
#include "tools/modbench_spread.h"
#include "tools/modbench_spread_table.h"

using namespace modbias;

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
    checked_output out(argv[2]);
    out.print("# the counts of %d and of %d in each trial of %lld draws, %d trials a seed, %lu "
              "seeds along the cycle; then the averages of each seed's trials\n",
              low_value, high_value, static_cast<long long>(draws_per_trial), trial_count,
              static_cast<unsigned long>(seed_count));
    for (const watched_counts& c : counts) {
      out.print("%llu %llu\n", static_cast<unsigned long long>(c.low),
                static_cast<unsigned long long>(c.high));
    }
    out.write("\n\n");
    // As an ostream writes a double at precision 10.
    for (const report_averages& a : averages_of_reports(counts, trial_count)) {
      out.print("%.10g %.10g\n", a.low, a.high);
    }
    if (const int status = finish_output("modbench_spread", out, std::cerr)) {
      return status;
    }
  }

  checked_output table;
  table.write(modbench_spread_table(seed_count, spread));
  return finish_output("modbench_spread", table, std::cerr);
}
