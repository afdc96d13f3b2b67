#pragma once

#include <cstdint>
#include <span>

#include "experiment/watched_values.h"

namespace modbias {

// The bulk step of the 15-bit source: advances the generator state by n steps and counts
// the draws (raw value % 10000) equal to either watched value. Exact for every n, in
// O(min(n, 2^16)) work: it reads the counts off the generator's cycle instead of making
// the draws.
watched_counts count_lcg_draws(std::uint32_t& state, std::uint64_t n, watched_values values);

// The same for stretches of n draws one after another, each counted into its element of
// `stretches`: one pass over the cycle serves them all.
void count_lcg_stretches(std::uint32_t& state, std::uint64_t n,
                         std::span<watched_counts> stretches, watched_values values);

}  // namespace modbias
