// Counts how often each value 0..9999 comes up in the draws of both sources, one draw at a
// time through their operator(), and writes the counts beside their exact expectations:
// the table that value_frequencies.gp draws.
//
// Usage: value_frequencies OUTPUT [DRAWS]   (DRAWS per source, default 10^8, at most 10^10)

#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "experiment/experiment_constants.h"
#include "console/checked_output.h"
#include "console/out_of_memory_ending.h"
#include "sources/mt19937/mt19937_source.h"
#include "sources/portable_rand/stdlib_source.h"
#include "console/count_argument.h"
#include "console/command_line.h"

namespace {

using namespace modbias;

// Fixed seeds, so the picture is the same on every run: the first seeds of the C
// standard's example and of std::mt19937.
constexpr std::uint32_t stdlib_seed = 1;
constexpr std::uint32_t mt19937_seed = 5489;

template <class Source>
std::vector<std::uint64_t> count_values(Source& source, std::uint64_t draws) {
  std::vector<std::uint64_t> counts(value_range, 0);
  for (std::uint64_t i = 0; i < draws; ++i) {
    ++counts[static_cast<std::size_t>(source())];
  }
  return counts;
}

}  // namespace

MODBIAS_OUT_OF_MEMORY_ENDING("value_frequencies");

int main(int argc, char** argv) {
  // At most the draws of one program's run: some half a minute.
  constexpr const char* usage =
      "usage: value_frequencies OUTPUT [DRAWS]   (DRAWS per source 1 to 10000000000, default "
      "100000000)";
  if (argc == 2 && asks_for_help(argv[1])) {
    return print_text("value_frequencies", std::string(usage) + '\n');
  }
  const auto chosen_draws =
      argc == 3 ? count_argument(argv[2], 1, 10'000'000'000) : 100'000'000;
  if (argc < 2 || argc > 3 || !chosen_draws) {
    return refuse_command_line("value_frequencies", usage);
  }
  const std::uint64_t draws = *chosen_draws;
  // Opened first: a file that cannot be written fails the run before its draws.
  checked_output out(argv[1]);
  if (out.failure()) {
    return finish_output("value_frequencies", out, std::cerr);
  }

  stdlib_source remainder_source(stdlib_seed);
  mt19937_source rejection_source(mt19937_seed);
  const auto remainder_counts = count_values(remainder_source, draws);
  const auto rejection_counts = count_values(rejection_source, draws);

  // % 10000 of 32768 equally likely raw values: the values below 32768 - 3 * 10000 = 2768
  // have four raw values, the others three.
  constexpr int raw_values = stdlib_source::rand_max + 1;
  constexpr int first_with_three = raw_values % value_range;
  const double d = static_cast<double>(draws);

  out.print("# value, then for %% 10000 of the 15-bit generator (seed %lu) and for MT19937 with "
            "rejection (seed %lu): count in %llu draws, exact expectation\n",
            static_cast<unsigned long>(stdlib_seed), static_cast<unsigned long>(mt19937_seed),
            static_cast<unsigned long long>(draws));
  for (int value = 0; value < value_range; ++value) {
    const int raw_per_value = raw_values / value_range + (value < first_with_three ? 1 : 0);
    // %.10g: as an ostream writes a double at precision 10.
    out.print("%d %llu %.10g %llu %.10g\n", value,
              static_cast<unsigned long long>(remainder_counts[value]),
              d * raw_per_value / raw_values,
              static_cast<unsigned long long>(rejection_counts[value]), d / value_range);
  }
  return finish_output("value_frequencies", out, std::cerr);
}
