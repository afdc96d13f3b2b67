// How far modbench's counts move from seed to seed, computed over its reports from many
// seeds (cheap: the bulk call reads each trial off the generator's cycle), beside what
// independent draws would give: the binomial spread that unibench's counts follow.
//
// Usage: modbench_spread [SEEDS [COUNTS]]   (default 20000 seeds, at most a million).
// COUNTS, when named, receives for gnuplot the counts of 5 and of 9995 of every trial, one
// trial a line, then after two blank lines the averages of every report, one report a line.

#include <cstdint>
#include <iostream>
#include <optional>
#include <string>

#include "experiment/experiment_constants.h"
#include "console/checked_output.h"
#include "console/out_of_memory_ending.h"
#include "console/count_argument.h"
#include "tools/modbench_spread.h"
#include "tools/modbench_spread_table.h"
#include "console/command_line.h"

using namespace modbias;

namespace {

// Each seed holds its ten trials' counts and its averages, 180 bytes: 180 MB at most.
constexpr std::uint32_t most_seeds = 1'000'000;
constexpr const char* usage =
    "usage: modbench_spread [SEEDS [COUNTS]]   (SEEDS 1 to 1000000, default 20000)";

}  // namespace

MODBIAS_OUT_OF_MEMORY_ENDING("modbench_spread");

int main(int argc, char** argv) {
  if (argc == 2 && asks_for_help(argv[1])) {
    return print_text("modbench_spread", std::string(usage) + '\n');
  }
  const auto seed_count = argc >= 2 ? count_argument(argv[1], 1, most_seeds) : 20000;
  if (argc > 3 || !seed_count) {
    return refuse_command_line("modbench_spread", usage);
  }
  // Opened first: a file that cannot be written fails the run before its work.
  std::optional<checked_output> counts_file;
  if (argc == 3) {
    counts_file.emplace(argv[2]);
    if (counts_file->failure()) {
      return finish_output("modbench_spread", *counts_file, std::cerr);
    }
  }
  const auto seeds = seeds_along_cycle(static_cast<std::uint32_t>(*seed_count));
  const auto counts =
      modbench_trial_counts(seeds, trial_count, static_cast<std::uint64_t>(draws_per_trial));
  const report_spread spread = spread_of_reports(counts, trial_count);

  if (counts_file) {
    checked_output& out = *counts_file;
    out.print("# the counts of %d and of %d in each trial of %lld draws, %d trials a seed, %lu "
              "seeds along the cycle; then the averages of each seed's trials\n",
              low_value, high_value, static_cast<long long>(draws_per_trial), trial_count,
              static_cast<unsigned long>(*seed_count));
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
  table.write(modbench_spread_table(static_cast<std::uint32_t>(*seed_count), spread));
  return finish_output("modbench_spread", table, std::cerr);
}
