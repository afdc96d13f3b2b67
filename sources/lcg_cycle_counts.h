#pragma once

#include <cstdint>

#include "experiment/draw_source.h"

// The bulk step of the 15-bit source: advances the generator state by n steps and counts
// the draws (raw value % 10000) equal to `low` or `high`, two distinct values in 0..9999.
// Exact for every n, in O(min(n, 2^16)) work: it reads the counts off the generator's
// cycle instead of making the draws.
watched_counts count_lcg_draws(std::uint32_t& state, std::uint64_t n, int low, int high);
