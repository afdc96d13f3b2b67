#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "experiment/draw_source.h"
#include "experiment/experiment_constants.h"
#include "tests/watched_pairs.h"

namespace modbias {

// The reference of every bulk call, by the plain one-draw loop: how often each value of
// 0..9999 comes up in the next n draws of `source`.
template <class Source>
std::vector<std::uint64_t> value_histogram(Source& source, std::uint64_t n) {
  std::vector<std::uint64_t> hits(value_range);
  for (; n != 0; --n) {
    ++hits[static_cast<std::size_t>(source())];
  }
  return hits;
}

// What the histogram says a watched pair's counts are: a value outside 0..9999 never
// comes up, and a draw equal to both values counts as low only.
inline watched_counts counts_from_histogram(const std::vector<std::uint64_t>& hits, int low,
                                            int high) {
  const auto hits_of = [&](int v) {
    return v >= 0 && v < value_range ? hits[static_cast<std::size_t>(v)] : 0;
  };
  return {hits_of(low), low == high ? 0 : hits_of(high)};
}

// Bulk calls must continue the one-draw sequence. `bulk` and `single` start alike; for each
// length, `bulk` counts that many draws through count_watched_draws while `single` draws
// them one at a time, and the counts and the draw after them must agree.
template <class Source>
void expect_bulk_as_single_draws(Source&& bulk, Source&& single,
                                 const std::vector<std::uint64_t>& lengths, int low, int high) {
  for (const std::uint64_t n : lengths) {
    const watched_counts expected = counts_from_histogram(value_histogram(single, n), low, high);
    ASSERT_EQ(count_watched_draws(bulk, n, low, high), expected)
        << n << " draws watching " << low << " and " << high;
    ASSERT_EQ(bulk(), single()) << "draw after " << n;
  }
}

// A run of stretches, one after another: `count` stretches of n draws, the caller refusing
// the stretch numbered `refused` (from 0; count or more refuses none).
struct stretch_run_case {
  std::uint64_t n;
  int count;
  int refused;
};

// Runs through count_watched_stretches must continue the one-draw sequence as bulk calls
// do: each stretch reported as the one-draw loop counts it, none after the refused one, and
// the draw after the run the same. `bulk` and `single` start alike and go on from run to run.
template <class Source>
void expect_runs_as_single_draws(Source&& bulk, Source&& single,
                                 const std::vector<stretch_run_case>& runs, int low, int high) {
  for (const stretch_run_case& run : runs) {
    int reported = 0;
    count_watched_stretches(bulk, run.n, run.count, low, high, [&](const watched_counts& counts) {
      const watched_counts expected =
          counts_from_histogram(value_histogram(single, run.n), low, high);
      EXPECT_EQ(counts, expected) << "stretch " << reported << " of " << run.count << " of "
                                  << run.n << " draws watching " << low << " and " << high;
      return reported++ != run.refused;
    });
    ASSERT_EQ(reported, std::min(run.count, run.refused + 1))
        << run.count << " stretches of " << run.n << ", stretch " << run.refused << " refused";
    ASSERT_EQ(bulk(), single()) << "draw after " << run.count << " stretches of " << run.n;
  }
}

}  // namespace modbias
