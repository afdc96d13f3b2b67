#include "sources/mt19937_source.h"

watched_counts mt19937_source::count_draws(std::uint64_t n, int low, int high) {
  watched_counts counts;
  for (; n != 0; --n) {
    tally_draw(counts, (*this)(), low, high);
  }
  return counts;
}
