// How far modbench's counts move from seed to seed, computed over its reports from many
// seeds (cheap: the bulk call reads each trial off the generator's cycle), beside what
// independent draws would give: the binomial spread that unibench's counts follow.
//
// Usage: modbench_spread [SEEDS [COUNTS]]   (default 20000 seeds). COUNTS, when named,
// receives for gnuplot the counts of 5 and of 9995 of every trial, one trial a line, then
// after two blank lines the averages of every report, one report a line.

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <string>
#include <system_error>

#include "experiment/experiment_constants.h"
#include "programs/program_exit.h"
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

  std::fputs(modbench_spread_table(seed_count, spread).c_str(), stdout);
  // A report on a full disk or a closed pipe must not end as a success.
  if (const std::error_code failure = close_standard_output()) {
    write_failure_line(std::cerr, "modbench_spread", "cannot write to standard output",
                       failure_reason(failure));
    return 1;
  }
  return 0;
}
