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
  // Stretch by stretch of the engine's words: while none of a stretch's outputs is
  // rejected, each word is one draw and the fast tally is exact.
  while (n != 0) {
    std::size_t stretch = mt19937_engine::state_size;
    tempered_tally tally;
    if (engine_.exhausted() && n >= stretch) {
      // A whole regeneration's outputs: twist and tally in one pass.
      engine_.regenerate_with(
          [&](std::uint32_t* words) { tally = twist_and_tally_words(words, low, high); });
    } else {
      const std::span<const std::uint32_t> words = engine_.pending_words();
      stretch = static_cast<std::size_t>(std::min<std::uint64_t>(words.size(), n));
      tally = tally_tempered_words(words.data(), stretch, low, high);
    }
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
