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

// A bulk source that can also be told a whole run at once, `count` stretches of n draws one
// after another, because it counts them together for less than stretch by stretch. It hands
// each stretch's counts to `on_stretch` in order, its own state then just after that
// stretch, and goes on to the next only when on_stretch returns true; on_stretch draws
// nothing from the source.
template <class Source>
concept run_draw_source =
    bulk_draw_source<Source> &&
    requires(Source& source, std::uint64_t n, int count, watched_values values,
             bool (*on_stretch)(watched_counts)) {
      source.count_stretches(n, count, values, on_stretch);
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

// The next `count` stretches of n draws, one after another, each stretch's counts handed
// to `on_stretch(counts)` as the stretch ends; no draw is made after a stretch for which it
// returns false. A source that counts a whole run at once is told the run, when the pair is
// one it counts; any other source counts it stretch by stretch.
template <draw_source Source, class OnStretch>
void count_watched_stretches(Source& source, std::uint64_t n, int count, int low, int high,
                             OnStretch&& on_stretch) {
  if constexpr (run_draw_source<Source>) {
    if (const auto values = watched_values::of(low, high)) {
      source.count_stretches(n, count, *values, on_stretch);
      return;
    }
  }
  for (int stretch = 0; stretch < count; ++stretch) {
    if (!on_stretch(count_watched_draws(source, n, low, high))) {
      return;
    }
  }
}

}  // namespace modbias
