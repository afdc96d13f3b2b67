#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <vector>

#include "experiment/experiment_constants.h"
#include "experiment/watched_values.h"
#include "sources/portable_rand/lcg_cycle_counts.h"
#include "sources/portable_rand/portable_rand.h"

namespace modbias {

// modbench's source: a 15-bit generator reduced to 0..9999 by the remainder, which
// favours 0..2767 by 4 to 3. Seeded once, when created.
class stdlib_source {
 public:
  // RAND_MAX of the generator, fixed when the program is built.
  static constexpr int rand_max = portable_rand::max;

  // The seed that a clock reading gives: its low 32 bits, nothing mixed in.
  static constexpr std::uint32_t seed_of(std::time_t clock_reading) {
    return static_cast<std::uint32_t>(clock_reading);
  }

  explicit stdlib_source(std::uint32_t seed) : generator_(seed) {}

  int operator()() { return generator_() % value_range; }

  // The next n draws, counted; the same sequence as n single calls.
  watched_counts count_draws(std::uint64_t n, watched_values values);

  // The next `count` stretches of n draws, as run_draw_source says: one pass over the
  // generator's cycle counts them all for about the cost of one.
  template <class OnStretch>
  void count_stretches(std::uint64_t n, int count, watched_values values,
                       OnStretch&& on_stretch) {
    std::vector<watched_counts> stretches(static_cast<std::size_t>(std::max(count, 0)));
    std::uint32_t after_all = generator_.state();
    count_lcg_stretches(after_all, n, stretches, values);
    const lcg_jump stretch_jump = lcg_jump_of(n);
    for (const watched_counts& counts : stretches) {
      generator_.set_state(stretch_jump.apply(generator_.state()));
      if (!on_stretch(counts)) {
        return;
      }
    }
  }

 private:
  portable_rand generator_;
};

}  // namespace modbias
