/*
 * Counts bulk draws through count_lcg_draws when kernels_can_watch accepts the two values, and
 * otherwise draws and tallies one by one.
 */
#include "sources/stdlib_source.h"

#include <ctime>

#include "sources/lcg_cycle_counts.h"
#include "sources/watched_values.h"

stdlib_source::stdlib_source()
    : generator_(static_cast<std::uint32_t>(std::time(nullptr))) {}

watched_counts stdlib_source::count_draws(std::uint64_t n, int low, int high) {
  if (!kernels_can_watch(low, high)) {
    watched_counts counts;
    for (; n != 0; --n) {
      tally_draw(counts, (*this)(), low, high);
    }
    return counts;
  }
  // The bulk count works on this copy, so the generator moves only once it is stored back.
  std::uint32_t state = generator_.state();
  const watched_counts counts = count_lcg_draws(state, n, low, high);
  generator_.set_state(state);
  return counts;
}
