// How far modbench's counts move from seed to seed, computed over its reports from many
// seeds (cheap: the bulk call reads each trial off the generator's cycle), beside what
// independent draws would give: the binomial spread that unibench's counts follow.
// Its usage is its --help below.

#include <cstdint>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/checked_output.h"
#include "console/command_line.h"
#include "console/count_argument.h"
#include "console/out_of_memory_ending.h"
#include "console/progress.h"
#include "experiment/experiment_constants.h"
#include "tools/modbench_spread.h"
#include "tools/modbench_spread_table.h"

using namespace modbias;

namespace {

constexpr std::string_view program = "modbench_spread";
// Each seed holds its ten trials' counts and its averages, 180 bytes: 180 MB at most.
constexpr std::uint64_t most_seeds = 1'000'000;
constexpr std::uint64_t default_seeds = 20'000;
// Measured with `/usr/bin/time -f "%e s %M KB" modbench_spread 20000` on an AMD EPYC,
// AuthenticAMD family 25 model 1 (Zen 3), on 2027-01-03: 9.5 s, 7.3 MB at most.
std::string help_text() {
  return "usage: modbench_spread [SEEDS [COUNTS]]\n"
         "How far modbench's counts move from seed to seed: modbench's reports from SEEDS seeds\n"
         "(1 to " + std::to_string(most_seeds) + ", default " + std::to_string(default_seeds) +
         ") spread evenly along the 15-bit generator's cycle, the\n"
         "mean and standard deviation of a trial's count and of the " +
         std::to_string(trial_count) + " trials' average, as a\n"
         "Markdown table on standard output beside the binomial figures of independent draws.\n"
         "COUNTS, when named, is a file that receives for gnuplot every trial's counts of " +
         std::to_string(low_value) + " and\nof " + std::to_string(high_value) +
         ", one trial a line, then after two blank lines every report's averages.\n"
         "\n"
         "A run costs about half a millisecond and 180 bytes a seed: 10 s and 8 MB at 20000\n"
         "seeds, 8 minutes and 190 MB at 1000000 (an AMD EPYC, Zen 3). On a terminal, standard\n"
         "error shows how far it has come.\n"
         "\n"
         "  -h, --help  this text        --version  the version\n";
}

}  // namespace

MODBIAS_OUT_OF_MEMORY_ENDING("modbench_spread");

int main(int argc, char** argv) {
  const operand_line line = read_operands(program, argc, argv, help_text(), 2);
  if (line.ended_with) {
    return *line.ended_with;
  }
  std::uint64_t seed_count = default_seeds;
  if (!line.operands.empty()) {
    const auto chosen = count_argument(line.operands[0], 1, most_seeds);
    if (!chosen) {
      return refuse_command_line(program,
                                 not_a_count("SEEDS", line.operands[0], 1, most_seeds));
    }
    seed_count = *chosen;
  }
  // Opened first: a file that cannot be written fails the run before its work.
  std::optional<checked_output> counts_file;
  if (line.operands.size() == 2) {
    counts_file.emplace(std::string(line.operands[1]));
    if (counts_file->failure()) {
      return finish_output(program, *counts_file, std::cerr);
    }
  }
  const auto seeds = seeds_along_cycle(static_cast<std::uint32_t>(seed_count));
  std::vector<watched_counts> counts;
  {
    progress_meter progress(program, "seeds", seed_count);
    counts = modbench_trial_counts(seeds, trial_count, static_cast<std::uint64_t>(draws_per_trial),
                                   [&progress](std::uint64_t done) { progress.advance(done); });
  }
  const report_spread spread = spread_of_reports(counts, trial_count);

  if (counts_file) {
    checked_output& out = *counts_file;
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
    if (const int status = finish_output(program, out, std::cerr)) {
      return status;
    }
  }

  checked_output table;
  table.write(modbench_spread_table(static_cast<std::uint32_t>(seed_count), spread));
  return finish_output(program, table, std::cerr);
}
