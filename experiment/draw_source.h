#pragma once

#include <concepts>
#include <cstdint>

#include "experiment/watched_values.h"

namespace modbias {

// Anything that yields one int in 0..9999 per call and advances its own state.
template <class Source>
concept draw_source = requires(Source& source) {
  { source() } -> std::same_as<int>;
};

// A source that can also take its next n draws at once and report only how many equal
// the watched values, continuing the same sequence as single draws.
template <class Source>
concept bulk_draw_source =
    draw_source<Source> && requires(Source& source, std::uint64_t n, watched_values values) {
      { source.count_draws(n, values) } -> std::same_as<watched_counts>;
    };

// The plain one-draw loop: the next n draws one at a time, each counted as low when it
// equals `low`, else as high when it equals `high`. Every bulk call gives exactly this.
template <draw_source Source>
watched_counts count_one_draw_at_a_time(Source& source, std::uint64_t n, int low, int high) {
  watched_counts counts;
  for (; n != 0; --n) {
    const int draw = source();
    if (draw == low) {
      ++counts.low;
    } else if (draw == high) {
      ++counts.high;
    }
  }
  return counts;
}

// The next n draws counted: in one bulk call when the source has one and the pair is one
// it counts, else one at a time.
template <draw_source Source>
watched_counts count_watched_draws(Source& source, std::uint64_t n, int low, int high) {
  if constexpr (bulk_draw_source<Source>) {
    if (const auto values = watched_values::of(low, high)) {
      return source.count_draws(n, *values);
    }
  }
  return count_one_draw_at_a_time(source, n, low, high);
}

}  // namespace modbias
