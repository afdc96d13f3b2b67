#include "sources/portable_rand/stdlib_source.h"

#include "sources/portable_rand/lcg_cycle_counts.h"

namespace modbias {

watched_counts stdlib_source::count_draws(std::uint64_t n, watched_values values) {
  const bool continues = ahead_.next < trial_count && ahead_.n == n &&
                         ahead_.low == values.low() && ahead_.high == values.high() &&
                         ahead_.states[ahead_.next] == generator_.state();
  if (!continues) {
    ahead_.n = n;
    ahead_.low = values.low();
    ahead_.high = values.high();
    ahead_.next = 0;
    ahead_.states[0] = generator_.state();
    std::uint32_t state = generator_.state();
    count_lcg_stretches(state, n, ahead_.counts, values);
    const lcg_jump jump = lcg_jump_of(n);
    for (std::size_t s = 0; s < trial_count; ++s) {
      ahead_.states[s + 1] = jump.apply(ahead_.states[s]);
    }
  }
  generator_.set_state(ahead_.states[ahead_.next + 1]);
  return ahead_.counts[ahead_.next++];
}

}  // namespace modbias
