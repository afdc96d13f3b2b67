#include "sources/portable_rand/lcg_cycle_counts.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <type_traits>
#include <vector>

#include "experiment/experiment_constants.h"
#include "sources/odd_inverse.h"
#include "sources/portable_rand/portable_rand.h"

// Why the counts can be read off the cycle.
//
// A raw value is bits 16..30 of the state, and a step taken modulo 2^31 depends only on
// the state modulo 2^31, so write that as j + 2^16 y: j its low 16 bits, y the raw value.
// - j follows a generator of its own modulo 2^16 (odd increment, multiplier = 1 mod 4),
//   with the full period 2^16: every 2^16 steps j is back where it was.
// - 2^16 steps map the state s to A s + C. The difference, (A - 1) s + C, has low 16 bits
//   zero (j is back), and A - 1 = a^(2^16) - 1 is 2^18 times an odd number (a - 1 is 4
//   times one), so (A - 1) 2^16 y vanishes modulo 2^31: the raw value moves by a step
//   k(j) that depends on j alone. k(j) is odd, or the state modulo 2^31 would come back
//   in fewer than its full 2^31 steps.
// - So, numbering the draws from a start, draw c + 2^16 m (column c < 2^16, lap m < 2^15)
//   has the raw value y_c + m k(j_c) mod 2^15, where (j_c, y_c) is the state of draw c. A
//   raw value v comes up in column c once a period, in lap m = (v - y_c) k(j_c)^-1 mod 2^15.
// One pass over the first 2^16 draws thus places every hit of a period. The hits before
// draw 2^16 q + r are those in laps below q, from a histogram of the laps, and those in
// lap q in columns below r, read off that histogram when the pass reaches column r. A
// stretch of draws holds the hits before its end less those before its start (plus a
// period's when it wraps), so one pass counts any number of stretches in a row.

namespace modbias {
namespace {

constexpr std::uint32_t column_count = 1u << 16;
constexpr std::uint32_t raw_period = 1u << 15;
constexpr std::uint16_t raw_mask = raw_period - 1;
constexpr std::uint64_t period = std::uint64_t{1} << 31;

// The lap of 2^16 steps, s -> A s + C, and from it k(j), bits 16..30 of (A - 1) j + C:
// with A - 1 = 2^18 u, k(j) = 4 u j + C / 2^16 modulo 2^15, odd for every j when C / 2^16 is.
constexpr lcg_jump lap = lcg_jump_of(column_count);
static_assert((lap.multiplier - 1) % (1u << 18) == 0, "A - 1 must be a multiple of 2^18");
static_assert(lap.increment % (1u << 16) == 0, "2^16 steps must bring the low bits back");
constexpr auto raw_step_slope = static_cast<std::uint16_t>((lap.multiplier - 1) >> 16);
constexpr auto raw_step_offset = static_cast<std::uint16_t>(lap.increment >> 16);
static_assert(raw_step_offset % 2 == 1, "every raw step must be odd");

// The raw values whose remainder by 10000 is `value`: four for values below
// 32768 - 30000, three above.
struct raw_values_of {
  std::uint16_t first;
  std::uint16_t size;

  explicit raw_values_of(int value)
      : first(static_cast<std::uint16_t>(value)),
        size(static_cast<std::uint16_t>((raw_period - 1 - static_cast<std::uint32_t>(value)) /
                                            value_range + 1)) {}
};

// A draw number below one period, and the hits of each watched value before it.
struct mark {
  std::uint32_t draw;
  watched_counts hits_before;

  std::uint32_t column() const { return draw % column_count; }
  std::uint32_t lap() const { return draw / column_count; }
};

// The hits before each mark, from one pass over the first `columns` draws after `start`
// (a state). Only marks below `columns` draws, or in whole laps, may be asked for when
// `columns` is below 2^16. `marks` is sorted by column.
void count_hits_before(std::uint32_t start, std::uint32_t columns, const raw_values_of& low,
                       const raw_values_of& high, const std::vector<mark*>& marks) {
  auto next_mark = marks.begin();
  const auto low_to_high = static_cast<std::uint16_t>(high.first - low.first);

  // The columns in chunks: first the laps of their hits, then into the histograms. Eight
  // chains of states, each a step ahead of the one before and jumping eight steps, let
  // the multiplications overlap.
  constexpr std::size_t chains = 8;
  constexpr lcg_jump chain_jump = lcg_jump_of(chains);
  constexpr std::size_t chunk_size = 1024;
  // How many hits of each watched value each lap holds. 16 bits suffice: a lap's 2^16
  // draws hold raw values of both parities (a test checks it), and a watched value's raw
  // values have one parity.
  std::vector<std::uint16_t> low_laps(raw_period);
  std::vector<std::uint16_t> high_laps(raw_period);
  std::array<std::uint32_t, chains> next_states;
  std::uint32_t chain_start = start;
  for (std::uint32_t& next : next_states) {
    chain_start = chain_start * portable_rand::multiplier + portable_rand::increment;
    next = chain_start;
  }
  std::array<std::uint16_t, chunk_size> low_bits;
  std::array<std::uint16_t, chunk_size> raw_values;
  std::array<std::array<std::uint16_t, chunk_size>, 4> low_hit_laps;
  std::array<std::array<std::uint16_t, chunk_size>, 4> high_hit_laps;
  // The hits of the chunk's columns [from, to) into the histograms, for as many raw
  // values as each watched value has (3 or 4, fixed in each loop).
  const auto insert = [&](std::uint32_t from, std::uint32_t to) {
    const auto insert_with = [&](auto low_size, auto high_size) {
      for (std::uint32_t t = from; t < to; ++t) {
        for (std::size_t r = 0; r < low_size; ++r) {
          ++low_laps[low_hit_laps[r][t]];
        }
        for (std::size_t r = 0; r < high_size; ++r) {
          ++high_laps[high_hit_laps[r][t]];
        }
      }
    };
    using three = std::integral_constant<std::size_t, 3>;
    using four = std::integral_constant<std::size_t, 4>;
    if (low.size == 4) {
      high.size == 4 ? insert_with(four{}, four{}) : insert_with(four{}, three{});
    } else {
      high.size == 4 ? insert_with(three{}, four{}) : insert_with(three{}, three{});
    }
  };
  for (std::uint32_t first = 0; first < columns; first += chunk_size) {
    for (std::size_t t = 0; t < chunk_size; t += chains) {
      for (std::size_t c = 0; c < chains; ++c) {
        low_bits[t + c] = static_cast<std::uint16_t>(next_states[c]);
        raw_values[t + c] = static_cast<std::uint16_t>(portable_rand::raw_value(next_states[c]));
        next_states[c] = chain_jump.apply(next_states[c]);
      }
    }
    for (std::size_t t = 0; t < chunk_size; ++t) {
      const auto raw_step = static_cast<std::uint16_t>(
          wrapping_product(raw_step_slope, low_bits[t]) + raw_step_offset);
      // k(j) is odd (raw_step_offset is, the slope is even): it has an inverse mod 2^16.
      const std::uint16_t inverse = odd_inverse(raw_step);
      // The laps of the raw values first, first + 10000, ... of either watched value.
      const std::uint16_t range_laps =
          wrapping_product(static_cast<std::uint16_t>(value_range), inverse);
      std::uint16_t low_lap =
          wrapping_product(static_cast<std::uint16_t>(low.first - raw_values[t]), inverse);
      auto high_lap = static_cast<std::uint16_t>(low_lap + wrapping_product(low_to_high, inverse));
      for (std::size_t r = 0; r < 4; ++r) {
        low_hit_laps[r][t] = low_lap & raw_mask;
        high_hit_laps[r][t] = high_lap & raw_mask;
        low_lap = static_cast<std::uint16_t>(low_lap + range_laps);
        high_lap = static_cast<std::uint16_t>(high_lap + range_laps);
      }
    }
    const std::uint32_t count = std::min<std::uint32_t>(chunk_size, columns - first);
    for (std::uint32_t t = 0; t < count;) {
      // Up to the next mark in this chunk, then the marks there.
      std::uint32_t stop = count;
      if (next_mark != marks.end() && (*next_mark)->column() < first + count) {
        stop = (*next_mark)->column() - first;
      }
      insert(t, stop);
      t = stop;
      for (; next_mark != marks.end() && (*next_mark)->column() == first + t; ++next_mark) {
        (*next_mark)->hits_before = {low_laps[(*next_mark)->lap()],
                                     high_laps[(*next_mark)->lap()]};
      }
      if (stop < count) {
        insert(t, t + 1);
        ++t;
      }
    }
  }
  for (; next_mark != marks.end(); ++next_mark) {
    (*next_mark)->hits_before = {low_laps[(*next_mark)->lap()], high_laps[(*next_mark)->lap()]};
  }
  // Then the hits of the laps before each mark's.
  watched_counts before;
  std::uint32_t lap_reached = 0;
  std::vector<mark*> by_lap(marks);
  std::sort(by_lap.begin(), by_lap.end(),
            [](const mark* a, const mark* b) { return a->lap() < b->lap(); });
  for (mark* m : by_lap) {
    for (; lap_reached < m->lap(); ++lap_reached) {
      before.low += low_laps[lap_reached];
      before.high += high_laps[lap_reached];
    }
    m->hits_before.low += before.low;
    m->hits_before.high += before.high;
  }
}

}  // namespace

void count_lcg_stretches(std::uint32_t& state, std::uint64_t n,
                         std::span<watched_counts> stretches, watched_values values) {
  const raw_values_of low(values.low());
  const raw_values_of high(values.high());
  // Whole periods meet each raw value 2^16 times; the rest of each stretch is `part`.
  const std::uint64_t periods = n / period;
  const std::uint64_t part = n % period;
  // The stretches' starts and the last end, in draws from `state` modulo a period.
  std::vector<mark> marks(stretches.size() + 1);
  std::uint64_t draw = 0;
  for (mark& m : marks) {
    m.draw = static_cast<std::uint32_t>(draw);
    draw = (draw + part) % period;
  }
  // Stretches that end within the first lap need only the columns they cover.
  const std::uint64_t covered = part * stretches.size();
  const auto columns = static_cast<std::uint32_t>(
      periods == 0 && covered < column_count ? covered : column_count);
  std::vector<mark*> by_column;
  for (mark& m : marks) {
    by_column.push_back(&m);
  }
  std::stable_sort(by_column.begin(), by_column.end(),
                   [](const mark* a, const mark* b) { return a->column() < b->column(); });
  count_hits_before(state, columns, low, high, by_column);

  const watched_counts per_period{std::uint64_t{column_count} * low.size,
                                  std::uint64_t{column_count} * high.size};
  const lcg_jump jump = lcg_jump_of(n);
  for (std::size_t s = 0; s < stretches.size(); ++s) {
    const mark& from = marks[s];
    const mark& to = marks[s + 1];
    const std::uint64_t whole = periods + (from.draw + part >= period ? 1 : 0);
    stretches[s] = {whole * per_period.low + to.hits_before.low - from.hits_before.low,
                    whole * per_period.high + to.hits_before.high - from.hits_before.high};
    state = jump.apply(state);
  }
}

watched_counts count_lcg_draws(std::uint32_t& state, std::uint64_t n, watched_values values) {
  watched_counts counts;
  count_lcg_stretches(state, n, std::span<watched_counts>(&counts, 1), values);
  return counts;
}

}  // namespace modbias
