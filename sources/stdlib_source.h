#pragma once

#include <cstdint>

#include "experiment/draw_source.h"
#include "experiment/experiment_constants.h"
#include "sources/portable_rand.h"

// modbench's source: a 15-bit generator reduced to 0..9999 by the remainder, which
// favours 0..2767 by 4 to 3. Seeded once, from the clock, when created.
class stdlib_source {
 public:
  // RAND_MAX of the generator, fixed when the program is built.
  static constexpr int rand_max = portable_rand::max;

  // Seeds from the low 32 bits of time(nullptr).
  stdlib_source();
  explicit stdlib_source(std::uint32_t seed) : generator_(seed) {}

  int operator()() { return generator_() % value_range; }

  // The next n draws, counted; the same sequence as n single calls.
  watched_counts count_draws(std::uint64_t n, int low, int high);

  std::uint32_t generator_state() const { return generator_.state(); }

 private:
  portable_rand generator_;
};
