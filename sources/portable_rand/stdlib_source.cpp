#include "sources/portable_rand/stdlib_source.h"

namespace modbias {

watched_counts stdlib_source::count_draws(std::uint64_t n, watched_values values) {
  std::uint32_t state = generator_.state();
  const watched_counts counts = count_lcg_draws(state, n, values);
  generator_.set_state(state);
  return counts;
}

}  // namespace modbias
