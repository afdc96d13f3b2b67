#include "sources/stdlib_source.h"

#include <ctime>

stdlib_source::stdlib_source()
    : generator_(static_cast<std::uint32_t>(std::time(nullptr))) {}

watched_counts stdlib_source::count_draws(std::uint64_t n, int low, int high) {
  watched_counts counts;
  for (; n != 0; --n) {
    tally_draw(counts, (*this)(), low, high);
  }
  return counts;
}
