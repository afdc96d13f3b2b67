#pragma once

#include <cstddef>
#include <cstdint>

#include "experiment/watched_values.h"

// The bulk steps of the MT19937 source. Each has a portable form in plain C++ that the
// compiler vectorizes (mt19937_kernels_portable.cpp: the reference of the tests, in every
// build), and a fast form: with Highway its kernels (mt19937_kernels-inl.h) dispatched at
// run time to the widest vectors the processor runs (mt19937_kernels_highway.cpp), without
// it the portable form (mt19937_kernels_without_highway.cpp).
namespace modbias {

// Regenerates the 624 words of an MT19937 state in place. Only the portable form is an
// entry point: the source twists within twist_and_tally_words; the kernels' own twist
// (twist_words_kernel, which also uses the mt19937_core::twist_overhang words after the
// state as scratch) is reached per target by the tests and the benchmark.
void twist_words_portable(std::uint32_t* words);

// What a stretch of untempered words gives as draws in 0..9999: how many equal either
// watched value, valid only when no output is rejected.
struct tempered_tally {
  watched_counts counts;
  bool rejected = false;
};

tempered_tally tally_tempered_words(const std::uint32_t* words, std::size_t count,
                                    watched_values values);
tempered_tally tally_tempered_words_portable(const std::uint32_t* words, std::size_t count,
                                             watched_values values);

// Up to `regenerations` times: the twist, then tally_tempered_words of all 624 new
// words, in one pass. Stops at the first regeneration that holds a rejected output and
// leaves it in `words`, uncounted.
struct regeneration_tally {
  watched_counts counts;    // of the clean regenerations
  std::uint64_t clean = 0;  // regenerations counted
  bool rejected = false;    // whether it stopped at one with a rejected output
};

regeneration_tally twist_and_tally_words(std::uint32_t* words, std::uint64_t regenerations,
                                         watched_values values);
regeneration_tally twist_and_tally_words_portable(std::uint32_t* words,
                                                  std::uint64_t regenerations,
                                                  watched_values values);

// The name of the instruction set the fast forms use here, e.g. "AVX3" or "portable".
const char* mt19937_kernel_target();

}  // namespace modbias
