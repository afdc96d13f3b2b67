#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "experiment/draw_source.h"
#include "experiment/experiment_constants.h"

// The plain one-draw loop, the reference of every bulk call: how often each value of
// 0..9999 comes up in the next n draws of `source`.
template <class Source>
std::vector<std::uint64_t> value_histogram(Source& source, std::uint64_t n) {
  std::vector<std::uint64_t> hits(value_range);
  for (; n != 0; --n) {
    ++hits[static_cast<std::size_t>(source())];
  }
  return hits;
}

// Bulk calls must continue the one-draw sequence. `bulk` and `single` start alike; for each
// length, `bulk` counts that many draws in one call while `single` draws them one at a
// time, and the counts and the draw after them must agree.
template <class Source>
void expect_bulk_as_single_draws(Source bulk, Source single,
                                 const std::vector<std::uint64_t>& lengths, int low, int high) {
  for (const std::uint64_t n : lengths) {
    watched_counts expected;
    for (std::uint64_t i = 0; i < n; ++i) {
      tally_draw(expected, single(), low, high);
    }
    ASSERT_EQ(bulk.count_draws(n, low, high), expected)
        << n << " draws watching " << low << " and " << high;
    ASSERT_EQ(bulk(), single()) << "draw after " << n;
  }
}
