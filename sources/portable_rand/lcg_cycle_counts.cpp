#include "sources/portable_rand/lcg_cycle_counts.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "experiment/experiment_constants.h"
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
// - So the draw made at step i + 2^16 m (1 <= i <= 2^16, m >= 0) has the raw value
//   y_i + m k(j_i) mod 2^15, where (j_i, y_i) is the state after step i. A raw value v is
//   met first at m0 = (v - y_i) k(j_i)^-1 mod 2^15, then every 2^15 laps after.
// For each of the first 2^16 steps and each raw value that leaves the watched remainder,
// the hits among the visits i, i + 2^16, ... up to n follow from m0 alone.

namespace modbias {
namespace {

constexpr std::uint64_t low_bits_period = std::uint64_t{1} << 16;
constexpr std::uint32_t raw_period = 1u << 15;
constexpr std::uint16_t raw_mask = raw_period - 1;

// The lap of 2^16 steps, s -> A s + C, and from it k(j), bits 16..30 of (A - 1) j + C:
// with A - 1 = 2^18 u, k(j) = 4 u j + C / 2^16 modulo 2^15, odd for every j when C / 2^16 is.
constexpr lcg_jump lap = lcg_jump_of(low_bits_period);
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

// a * b modulo 2^16, multiplied as unsigned 32-bit numbers: 16-bit operands would be
// promoted to int, whose overflow is undefined.
constexpr std::uint16_t product(std::uint32_t a, std::uint32_t b) {
  return static_cast<std::uint16_t>(a * b);
}

// Whether m0, taken modulo 2^15, comes before `limit` (below 2^15). Compared as signed
// 16-bit numbers, which every SIMD instruction set compares directly.
inline bool below(std::uint16_t m0, std::uint16_t limit) {
  return static_cast<std::int16_t>(m0 & raw_mask) < static_cast<std::int16_t>(limit);
}

// Advances `s` by `steps` steps, each of which is visited `visits` times (the step
// itself and every 2^16 steps after it), and adds the hits of all those visits.
// Every 2^15 visits, a lap, meet each raw value once; the visits left over meet those
// whose first visit m0 comes before them. All of it in 16-bit arithmetic, modulo 2^15.
void count_visited_steps(std::uint32_t& s, std::uint64_t steps, std::uint64_t visits,
                         const raw_values_of& low, const raw_values_of& high,
                         watched_counts& counts) {
  const std::uint64_t laps = visits / raw_period;
  const auto left_over = static_cast<std::uint16_t>(visits % raw_period);
  counts.low += steps * laps * low.size;
  counts.high += steps * laps * high.size;
  // A raw value past the last is never met: its visits left over are none.
  std::array<std::uint16_t, 4> low_limits{};
  std::array<std::uint16_t, 4> high_limits{};
  for (std::uint16_t r = 0; r < 4; ++r) {
    low_limits[r] = r < low.size ? left_over : 0;
    high_limits[r] = r < high.size ? left_over : 0;
  }
  const auto low_to_high = static_cast<std::uint16_t>(high.first - low.first);

  // The states in chunks, then their hits. Eight chains of states, each a step ahead of
  // the one before and jumping eight steps, let the multiplications overlap.
  constexpr std::size_t chains = 8;
  constexpr lcg_jump chain_jump = lcg_jump_of(chains);
  constexpr std::size_t chunk_size = 4096;
  std::array<std::uint32_t, chains> next_states;
  std::uint32_t chain_start = s;
  for (std::uint32_t& next : next_states) {
    chain_start = chain_start * portable_rand::multiplier + portable_rand::increment;
    next = chain_start;
  }
  s = lcg_jump_of(steps).apply(s);
  std::array<std::uint16_t, chunk_size> low_bits;
  std::array<std::uint16_t, chunk_size> raw_values;
  while (steps != 0) {
    const auto chunk = static_cast<std::size_t>(std::min<std::uint64_t>(steps, chunk_size));
    for (std::size_t t = 0; t < chunk; t += chains) {
      for (std::size_t c = 0; c < chains; ++c) {
        low_bits[t + c] = static_cast<std::uint16_t>(next_states[c]);
        raw_values[t + c] = static_cast<std::uint16_t>(portable_rand::raw_value(next_states[c]));
        next_states[c] = chain_jump.apply(next_states[c]);
      }
    }
    // At most 4 hits a step: a chunk's tally fits 16-bit lanes.
    std::uint16_t low_hits = 0;
    std::uint16_t high_hits = 0;
    for (std::size_t t = 0; t < chunk; ++t) {
      const auto raw_step =
          static_cast<std::uint16_t>(product(raw_step_slope, low_bits[t]) + raw_step_offset);
      // Newton's iteration from 3 correct bits: three steps give the 15 needed.
      std::uint16_t inverse = raw_step;
      for (int newton = 0; newton < 3; ++newton) {
        inverse = product(inverse, static_cast<std::uint16_t>(2u - product(raw_step, inverse)));
      }
      // m0 of the raw values first, first + 10000, ... of either watched value.
      const std::uint16_t range_laps = product(value_range, inverse);
      std::uint16_t low_m0 =
          product(static_cast<std::uint16_t>(low.first - raw_values[t]), inverse);
      auto high_m0 = static_cast<std::uint16_t>(low_m0 + product(low_to_high, inverse));
      for (std::size_t r = 0; r < 4; ++r) {
        low_hits = static_cast<std::uint16_t>(low_hits + below(low_m0, low_limits[r]));
        high_hits = static_cast<std::uint16_t>(high_hits + below(high_m0, high_limits[r]));
        low_m0 = static_cast<std::uint16_t>(low_m0 + range_laps);
        high_m0 = static_cast<std::uint16_t>(high_m0 + range_laps);
      }
    }
    counts.low += low_hits;
    counts.high += high_hits;
    steps -= chunk;
  }
}

}  // namespace

watched_counts count_lcg_draws(std::uint32_t& state, std::uint64_t n, watched_values values) {
  const raw_values_of low_raw_values(values.low());
  const raw_values_of high_raw_values(values.high());
  // Of the first 2^16 steps, those in the last, partial lap of 2^16 are visited once more.
  const std::uint64_t whole_laps = n / low_bits_period;
  const std::uint64_t last_lap = n % low_bits_period;
  watched_counts counts;
  std::uint32_t s = state;
  count_visited_steps(s, last_lap, whole_laps + 1, low_raw_values, high_raw_values, counts);
  if (whole_laps != 0) {
    count_visited_steps(s, low_bits_period - last_lap, whole_laps, low_raw_values,
                        high_raw_values, counts);
  }
  state = lcg_jump_of(n).apply(state);
  return counts;
}

}  // namespace modbias
