#pragma once

#include <concepts>
#include <cstdint>

// How many of a stretch of draws equal the two watched values. A draw equal to both
// (the two values being the same) counts as low only.
struct watched_counts {
  std::uint64_t low = 0;
  std::uint64_t high = 0;

  friend bool operator==(const watched_counts&, const watched_counts&) = default;
};

// Anything that yields one int in 0..9999 per call and advances its own state.
template <class Source>
concept draw_source = requires(Source& source) {
  { source() } -> std::same_as<int>;
};

// A source that can also take its next n draws at once and report only how many
// equal the watched values. It continues the same sequence as single draws.
template <class Source>
concept bulk_draw_source =
    draw_source<Source> && requires(Source& source, std::uint64_t n, int value) {
      { source.count_draws(n, value, value) } -> std::same_as<watched_counts>;
    };

// The counting rule of a single draw, shared by every loop that tallies draws.
inline void tally_draw(watched_counts& counts, int draw, int low, int high) {
  if (draw == low) {
    ++counts.low;
  } else if (draw == high) {
    ++counts.high;
  }
}
