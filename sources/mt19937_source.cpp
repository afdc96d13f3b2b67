#include "sources/mt19937_source.h"

#include <algorithm>

#include "sources/mt19937_kernels.h"
#include "sources/watched_values.h"

watched_counts mt19937_source::count_draws(std::uint64_t n, int low, int high) {
  watched_counts counts;
  if (!kernels_can_watch(low, high)) {
    for (; n != 0; --n) {
      tally_draw(counts, (*this)(), low, high);
    }
    return counts;
  }
  // Stretch by stretch of the engine's pending words: while none of them is rejected,
  // each word is one draw and the fast tally is exact.
  while (n != 0) {
    const std::span<const std::uint32_t> words = engine_.pending_words();
    const std::size_t stretch = static_cast<std::size_t>(std::min<std::uint64_t>(words.size(), n));
    const tempered_tally tally = tally_tempered_words(words.data(), stretch, low, high);
    if (!tally.rejected) {
      counts.low += tally.counts.low;
      counts.high += tally.counts.high;
      engine_.consume(stretch);
    } else {
      // A rejected output lies in this stretch: take its draws one at a time, each
      // rejection consuming a fresh output as a single draw does.
      for (std::size_t i = 0; i < stretch; ++i) {
        tally_draw(counts, (*this)(), low, high);
      }
    }
    n -= stretch;
  }
  return counts;
}
