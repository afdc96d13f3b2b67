#include "sources/mt19937/mt19937_source.h"

#include <algorithm>
#include <span>

#include "experiment/draw_source.h"
#include "sources/mt19937/mt19937_kernels.h"

namespace modbias {

watched_counts mt19937_source::count_draws(std::uint64_t n, watched_values values) {
  watched_counts counts;
  const auto add = [&counts](watched_counts more) {
    counts.low += more.low;
    counts.high += more.high;
  };
  // Where a stretch holds a rejected output, its draws are made one at a time, each
  // rejection consuming a fresh output as a single draw does.
  const auto draw_singly = [&](std::uint64_t draws) {
    add(count_one_draw_at_a_time(*this, draws, values.low(), values.high()));
  };
  constexpr std::size_t state_size = mt19937_engine::state_size;
  while (n != 0) {
    if (engine_.exhausted() && n >= state_size) {
      // Whole regenerations: twist and tally in one pass each, as many as the draws fill.
      regeneration_tally tally;
      engine_.regenerate_with([&](std::uint32_t* words) {
        tally = twist_and_tally_words(words, n / state_size, values);
      });
      add(tally.counts);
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
    const tempered_tally tally = tally_tempered_words(words.data(), stretch, values);
    if (tally.rejected) {
      draw_singly(stretch);
    } else {
      add(tally.counts);
      engine_.consume(stretch);
    }
    n -= stretch;
  }
  return counts;
}

}  // namespace modbias
