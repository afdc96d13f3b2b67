// The 15-bit source's bulk call over billions of draws, past the 2^31-step period of the
// raw values and past the 2^32-step period of the whole state, against the one-draw loop.
// One pass of single draws serves every length: it stops at each in turn.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "sources/portable_rand/stdlib_source.h"
#include "tests/bulk_draws.h"
#include "tests/sources/portable_rand/cycle_counts_check.h"

namespace {

using namespace modbias;

TEST(LcgCycleCounts, EqualTheOneDrawLoopOverBillionsOfDraws) {
  constexpr std::uint32_t seed = 0x80000000u;
  const std::vector<std::uint64_t> lengths = {
      1'000'000'000, (1ull << 31) - 1, 1ull << 31, (1ull << 31) + 1, (1ull << 32) + 123'457};
  stdlib_source single(seed);
  std::vector<std::uint64_t> hits(value_range);
  std::uint64_t drawn = 0;
  for (const std::uint64_t n : lengths) {
    const std::vector<std::uint64_t> more = value_histogram(single, n - drawn);
    for (std::size_t v = 0; v < hits.size(); ++v) {
      hits[v] += more[v];
    }
    drawn = n;
    expect_bulk_counts_as_histogram(seed, n, hits, generator_state(single));
  }
}

}  // namespace
