#include "sources/mt19937_source.h"

#include <algorithm>

#include "sources/mt19937_kernels.h"
#include "sources/watched_values.h"

watched_counts mt19937_source::count_draws(std::uint64_t n, int low, int high) {
  watched_counts counts;
  const auto draw_singly = [&](std::uint64_t draws) {
    for (; draws != 0; --draws) {
      tally_draw(counts, (*this)(), low, high);
    }
  };
  if (!kernels_can_watch(low, high)) {
    draw_singly(n);
    return counts;
  }
  // While none of the outputs at hand is rejected, each word is one draw and the fast
  // tallies are exact; where one is, its stretch goes one draw at a time, each
  // rejection consuming a fresh output as a single draw does.
  constexpr std::size_t state_size = mt19937_engine::state_size;
  while (n != 0) {
    if (engine_.exhausted() && n >= state_size) {
      // Whole regenerations: twist and tally in one pass each, as many as the draws fill.
      modbias::regeneration_tally tally;
      engine_.regenerate_with([&](std::uint32_t* words) {
        tally = modbias::twist_and_tally_words(words, n / state_size, low, high);
      });
      counts.low += tally.counts.low;
      counts.high += tally.counts.high;
      n -= tally.clean * state_size;
      if (tally.rejected) {
        draw_singly(state_size);
        n -= state_size;
      } else {
        engine_.consume(state_size);
      }
      continue;
    }
    const std::span<const std::uint32_t> words = engine_.pending_words();
    const auto stretch = static_cast<std::size_t>(std::min<std::uint64_t>(words.size(), n));
    const modbias::tempered_tally tally =
        modbias::tally_tempered_words(words.data(), stretch, low, high);
    if (tally.rejected) {
      draw_singly(stretch);
    } else {
      counts.low += tally.counts.low;
      counts.high += tally.counts.high;
      engine_.consume(stretch);
    }
    n -= stretch;
  }
  return counts;
}
