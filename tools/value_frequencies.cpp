// Counts how often each value 0..9999 comes up in the draws of both sources, one draw at a
// time through their operator(), and writes the counts beside their exact expectations:
// the table that value_frequencies.gp draws. Its usage is its --help below.

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "console/checked_output.h"
#include "console/command_line.h"
#include "console/count_argument.h"
#include "console/out_of_memory_ending.h"
#include "console/progress.h"
#include "experiment/experiment_constants.h"
#include "sources/mt19937/mt19937_source.h"
#include "sources/portable_rand/stdlib_source.h"

namespace {

using namespace modbias;

constexpr std::string_view program = "value_frequencies";
// At most the draws of one program's run: some half a minute.
constexpr std::uint64_t most_draws = 10'000'000'000;
constexpr std::uint64_t default_draws = 100'000'000;
// Measured with `/usr/bin/time -f "%e s %M KB" value_frequencies FILE` and with DRAWS
// 1000000000 on an AMD EPYC, AuthenticAMD family 25 model 1 (Zen 3), on 2027-01-03:
// 0.65 s and 6.5 s, 3.7 MB at most.
std::string help_text() {
  return "usage: value_frequencies OUTPUT [DRAWS]\n"
         "How often each value 0.." + std::to_string(value_range - 1) +
         " comes up in DRAWS draws (1 to " + std::to_string(most_draws) + ", default\n" +
         std::to_string(default_draws) +
         ") of each source, one draw at a time from fixed seeds: % " +
         std::to_string(value_range) + " of the 15-bit\n"
         "generator and MT19937 with rejection. OUTPUT, a file, receives each value's counts\n"
         "beside their exact expectations, the table that value_frequencies.gp draws.\n"
         "\n"
         "A run costs about 6.5 ns for a draw of both sources, and 4 MB: 0.7 s at 100000000,\n"
         "a minute at 10000000000 (an AMD EPYC, Zen 3). On a terminal, standard error shows how\n"
         "far it has come.\n"
         "\n"
         "  -h, --help  this text        --version  the version\n";
}

// Fixed seeds, so the picture is the same on every run: the first seeds of the C
// standard's example and of std::mt19937.
constexpr std::uint32_t stdlib_seed = 1;
constexpr std::uint32_t mt19937_seed = 5489;

// Draws in blocks between the meter's advances: its call stays out of the draw loop.
constexpr std::uint64_t block = std::uint64_t{1} << 16;

template <class Source>
std::vector<std::uint64_t> count_values(Source& source, std::uint64_t draws,
                                        progress_meter& progress, std::uint64_t done_before) {
  std::vector<std::uint64_t> counts(value_range, 0);
  for (std::uint64_t done = 0; done < draws;) {
    const std::uint64_t end = std::min(draws, done + block);
    for (; done < end; ++done) {
      ++counts[static_cast<std::size_t>(source())];
    }
    progress.advance(done_before + done);
  }
  return counts;
}

}  // namespace

MODBIAS_OUT_OF_MEMORY_ENDING("value_frequencies");

int main(int argc, char** argv) {
  const operand_line line = read_operands(program, argc, argv, help_text(), 2);
  if (line.ended_with) {
    return *line.ended_with;
  }
  if (line.operands.empty()) {
    return refuse_command_line(program, "missing OUTPUT, the file to write");
  }
  std::uint64_t draws = default_draws;
  if (line.operands.size() == 2) {
    const auto chosen = count_argument(line.operands[1], 1, most_draws);
    if (!chosen) {
      return refuse_command_line(program,
                                 not_a_count("DRAWS", line.operands[1], 1, most_draws));
    }
    draws = *chosen;
  }
  // Opened first: a file that cannot be written fails the run before its draws.
  checked_output out{std::string(line.operands[0])};
  if (out.failure()) {
    return finish_output(program, out, std::cerr);
  }

  stdlib_source remainder_source(stdlib_seed);
  mt19937_source rejection_source(mt19937_seed);
  std::vector<std::uint64_t> remainder_counts;
  std::vector<std::uint64_t> rejection_counts;
  {
    progress_meter progress(program, "draws", 2 * draws);
    remainder_counts = count_values(remainder_source, draws, progress, 0);
    rejection_counts = count_values(rejection_source, draws, progress, draws);
  }

  // % value_range of equally likely raw values: the values below the remainder of their
  // count have one raw value more than the others.
  constexpr int raw_values = stdlib_source::rand_max + 1;
  constexpr int first_with_fewer = raw_values % value_range;
  const double d = static_cast<double>(draws);

  out.print("# value, then for %% %d of the 15-bit generator (seed %lu) and for MT19937 with "
            "rejection (seed %lu): count in %llu draws, exact expectation\n",
            value_range, static_cast<unsigned long>(stdlib_seed),
            static_cast<unsigned long>(mt19937_seed), static_cast<unsigned long long>(draws));
  for (int value = 0; value < value_range; ++value) {
    const int raw_per_value = raw_values / value_range + (value < first_with_fewer ? 1 : 0);
    // %.10g: as an ostream writes a double at precision 10.
    out.print("%d %llu %.10g %llu %.10g\n", value,
              static_cast<unsigned long long>(remainder_counts[value]),
              d * raw_per_value / raw_values,
              static_cast<unsigned long long>(rejection_counts[value]), d / value_range);
  }
  return finish_output(program, out, std::cerr);
}
