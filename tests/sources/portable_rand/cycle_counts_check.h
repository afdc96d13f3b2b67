#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "sources/portable_rand/stdlib_source.h"
#include "tests/sources/portable_rand/source_state.h"
#include "tests/watched_pairs.h"

namespace modbias {

// One bulk call of n draws from `seed`, for every pair a bulk call counts, against `hits`,
// the one-draw loop's histogram of the same draws; the state after the call must be
// `state_after`, where the single draws left it.
inline void expect_bulk_counts_as_histogram(std::uint32_t seed, std::uint64_t n,
                                            const std::vector<std::uint64_t>& hits,
                                            std::uint32_t state_after) {
  for (const watched_values values : countable_watched_pairs()) {
    stdlib_source bulk(seed);
    const watched_counts expected{hits[static_cast<std::size_t>(values.low())],
                                  hits[static_cast<std::size_t>(values.high())]};
    EXPECT_EQ(bulk.count_draws(n, values), expected) << "seed " << seed << ", " << n
                                                     << " draws watching " << values.low()
                                                     << ", " << values.high();
    EXPECT_EQ(generator_state(bulk), state_after);
  }
}

}  // namespace modbias
