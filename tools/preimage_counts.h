#pragma once

#include <bit>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "tools/range_reductions.h"

// The exact bias of a reduction: how many of the 2^w equally likely raw values give each
// value, and how many are rejected. A value's probability is its count over the raw values
// accepted, so these counts are the whole story; no sampling.
namespace modbias {

struct preimage_counts {
  std::vector<std::uint64_t> per_value;  // indexed by value, 0..range-1
  std::uint64_t rejected = 0;            // raw values that make the draw take another
};

namespace preimage_counts_detail {

// The value that raw value x alone gives, for a reduction that rejects nothing.
inline std::uint32_t value_of_raw(reduction r, std::uint64_t x, reduction_shape s) {
  auto raw = [x] { return x; };
  return reduce_one_draw(r, raw, s);
}

// The first raw value that gives v or more under an order-keeping reduction, by bisection:
// 2^w when there is none.
inline std::uint64_t first_raw_reaching(reduction r, std::uint32_t v, reduction_shape s) {
  std::uint64_t low = 0;  // every raw value below low gives less than v
  std::uint64_t high = s.raw_values();  // high gives v or more, or is past the end
  while (low < high) {
    const std::uint64_t middle = low + (high - low) / 2;
    if (value_of_raw(r, middle, s) >= v) {
      high = middle;
    } else {
      low = middle + 1;
    }
  }
  return low;
}

}  // namespace preimage_counts_detail

// The counts, each from a formula: the integer reductions' by arithmetic, the order-keeping
// ones' as the stretch between the first raw values of consecutive values, found by
// bisecting the one-draw form itself (so a floating form counts as the platform's floating
// arithmetic reduces it). Instant for every width up to 32.
inline preimage_counts count_preimages(reduction r, reduction_shape s) {
  if (!s.valid()) {
    throw std::invalid_argument("count_preimages: raw width or range out of bounds");
  }
  const std::uint64_t raw = s.raw_values();
  const std::uint64_t n = s.range;
  const std::uint64_t whole = raw / n;  // complete stretches of n raw values
  const std::uint64_t left_over = raw % n;
  preimage_counts counts{std::vector<std::uint64_t>(s.range, whole), 0};
  switch (r) {
    case reduction::remainder:
      // The incomplete top stretch adds one to each of the first left_over values.
      for (std::uint64_t v = 0; v < left_over; ++v) {
        ++counts.per_value[v];
      }
      break;
    case reduction::top_rejection:
    case reduction::nearly_divisionless:
    case reduction::threshold_rejection:
      // Each rejects left_over raw values, which leaves each value `whole`: the top stretch,
      // the raw values below (2^w - n) % n = left_over, or for Lemire's method those whose
      // product's low w bits fall below it (left_over of them, one per value that would
      // otherwise have whole + 1).
      counts.rejected = left_over;
      break;
    case reduction::bitmask_rejection: {
      const std::uint64_t masked_values = std::bit_ceil(n);
      const std::uint64_t per_masked = raw / masked_values;
      counts.per_value.assign(s.range, per_masked);
      counts.rejected = (masked_values - n) * per_masked;
      break;
    }
    case reduction::multiply_shift:
    case reduction::float_multiply:
    case reduction::double_multiply: {
      std::uint64_t first = preimage_counts_detail::first_raw_reaching(r, 0, s);
      for (std::uint32_t v = 0; v < s.range; ++v) {
        const std::uint64_t next = preimage_counts_detail::first_raw_reaching(r, v + 1, s);
        counts.per_value[v] = next - first;
        first = next;
      }
      if (first != raw) {
        throw std::logic_error("count_preimages: a raw value gives a value out of range");
      }
      break;
    }
  }
  return counts;
}

}  // namespace modbias
