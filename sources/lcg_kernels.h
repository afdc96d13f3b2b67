#pragma once

#include <cstdint>

#include "experiment/draw_source.h"

// The bulk step of the 15-bit source, in a portable form and in a fast form that runs on
// the widest vectors this processor has (chosen at run time): advances the generator
// state by n steps and counts the raw values whose remainder by 10000 equals `low` or
// `high` (distinct, both in 0..9999).
watched_counts count_lcg_draws(std::uint32_t& state, std::uint64_t n, int low, int high);
watched_counts count_lcg_draws_portable(std::uint32_t& state, std::uint64_t n, int low,
                                        int high);

// The name of the instruction set the fast form uses here, e.g. "AVX3" or "portable".
const char* lcg_kernel_target();
