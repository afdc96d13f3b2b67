#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "sources/portable_rand/stdlib_source.h"

namespace modbias {

// The experiment's pair, both orders of it and of the pair at the bias boundary, and the ends
// of the range.
inline const std::vector<std::pair<int, int>> cycle_watched_pairs = {
    {5, 9995}, {9995, 5}, {0, 9999}, {2767, 2768}, {2768, 2767}, {9999, 0}, {1234, 5678}};

// One bulk call of n draws from `seed`, for every pair above, against `hits`, the one-draw
// loop's histogram of the same draws; the state after the call must be `state_after`,
// where the single draws left it.
inline void expect_bulk_counts_as_histogram(std::uint32_t seed, std::uint64_t n,
                                            const std::vector<std::uint64_t>& hits,
                                            std::uint32_t state_after) {
  for (const auto& [low, high] : cycle_watched_pairs) {
    stdlib_source bulk(seed);
    const watched_counts expected{hits[static_cast<std::size_t>(low)],
                                  hits[static_cast<std::size_t>(high)]};
    EXPECT_EQ(bulk.count_draws(n, *watched_values::of(low, high)), expected)
        << "seed " << seed << ", " << n << " draws watching " << low << ", " << high;
    EXPECT_EQ(bulk.generator_state(), state_after);
  }
}

}  // namespace modbias
