#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <map>
#include <stdexcept>
#include <vector>

#include "reductions/modular_window.h"
#include "reductions/range_reductions.h"

// The exact bias of a reduction: how many of the 2^w equally likely raw values give each
// value, and how many are rejected. A value's probability is its count over the raw values
// accepted, so these counts are the whole story; no sampling. The values are gathered in
// classes of equal counts, so that a range near 2^32 takes no memory per value.
namespace modbias {

struct preimage_class {
  std::uint64_t preimages;  // raw values that give each value of the class
  std::uint64_t values;     // how many values have that many, at least 1
};

struct preimage_counts {
  std::vector<preimage_class> classes;  // by preimages, fewest first
  std::uint64_t rejected = 0;           // raw values that make the draw take another
  std::uint64_t out_of_range = 0;       // raw values that give n or more, a fault of the form:
                                        // counted, not assumed away
};

namespace preimage_counts_detail {

// The value that raw value x alone gives, for a reduction that rejects nothing.
inline std::uint32_t value_of_raw(reduction r, std::uint64_t x, reduction_shape s) {
  auto raw = [x] { return x; };
  return reduce_one_draw(r, raw, s);
}

// The first raw value that gives v or more under an order-keeping reduction, by bisection:
// 2^w when there is none.
inline std::uint64_t first_raw_reaching(reduction r, std::uint64_t v, reduction_shape s) {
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

// The first raw value that the exact multiply-shift takes to v: ceil(v 2^w / n).
inline std::uint64_t first_raw_of_shift(std::uint64_t v, reduction_shape s) {
  return (v * s.raw_values() + s.range - 1) / s.range;
}

// Classes from a count per value, the values not listed having `others` each.
class class_tally {
 public:
  void add(std::uint64_t preimages, std::uint64_t values) {
    if (values != 0) {
      by_preimages_[preimages] += values;
    }
  }
  void remove(std::uint64_t preimages) {
    if (--by_preimages_[preimages] == 0) {
      by_preimages_.erase(preimages);
    }
  }
  std::vector<preimage_class> classes() const {
    std::vector<preimage_class> out;
    for (const auto& [preimages, values] : by_preimages_) {
      out.push_back({preimages, values});
    }
    return out;
  }

 private:
  std::map<std::uint64_t, std::uint64_t> by_preimages_;
};

// The float form sees only the top 24 bits of a wider raw value: each of its at most 2^24
// inputs, in order, through the one-draw form; equal values come in runs, as it keeps the
// order.
inline preimage_counts float_counts(reduction_shape s) {
  const unsigned kept = std::min(s.raw_bits, 24u);
  const unsigned dropped = s.raw_bits - kept;
  const std::uint64_t per_input = std::uint64_t{1} << dropped;
  preimage_counts counts;
  class_tally tally;
  std::uint64_t values_seen = 0;
  std::uint64_t run = 0;
  std::uint32_t last = 0;
  for (std::uint64_t top = 0; top < (std::uint64_t{1} << kept); ++top) {
    const std::uint32_t v = value_of_raw(reduction::float_multiply, top << dropped, s);
    if (v >= s.range) {
      counts.out_of_range += per_input;
    } else if (run != 0 && v == last) {
      run += per_input;
    } else {
      if (run != 0 && v < last) {
        throw std::logic_error("count_preimages: the float form does not keep the order");
      }
      tally.add(run, run != 0 ? 1 : 0);
      run = per_input;
      last = v;
      ++values_seen;
    }
  }
  tally.add(run, run != 0 ? 1 : 0);
  tally.add(0, s.range - values_seen);
  counts.classes = tally.classes();
  return counts;
}

// The double form is the multiply-shift wherever the product x n fits double's 53 bits.
// Past them a product rounds by at most 2^(b - 54), b its bit length, so only the last raw
// value below a value k's first, x = ceil(k 2^w / n) - 1, can round up into k, and only
// where x n falls short of k 2^w by at most that: where k (2^w mod n) mod n is that small.
// The window is twice that bound, for arithmetic that rounds twice (x87's extended
// products stored as double). Those few boundaries are found by Euclid's steps and each one
// is asked of the one-draw form; every other value keeps the multiply-shift's count.
inline preimage_counts double_counts(reduction_shape s) {
  const std::uint64_t raw = s.raw_values();
  const std::uint64_t n = s.range;
  preimage_counts counts;
  class_tally tally;
  tally.add(raw / n, n - raw % n);
  tally.add(raw / n + 1, raw % n);
  const unsigned product_bits = s.raw_bits + static_cast<unsigned>(std::bit_width(n - 1));
  if (product_bits > std::numeric_limits<double>::digits && raw % n != 0) {
    const std::uint64_t rounding = std::uint64_t{1}
                                   << (product_bits - std::numeric_limits<double>::digits);
    // Value n has no first raw value: the top one, 2^w - 1, falls n short of n 2^w.
    std::vector<std::uint64_t> moved;  // values whose first raw value moved one down
    for (const std::uint64_t k : multiples_in_window(raw % n, n, 1, n - 1, 1, rounding)) {
      const std::uint64_t x = first_raw_of_shift(k, s) - 1;
      const std::uint64_t v = value_of_raw(reduction::double_multiply, x, s);
      if (v == k) {
        moved.push_back(k);
      } else if (v != k - 1) {
        throw std::logic_error("count_preimages: the double form moved a value by more than one");
      }
    }
    std::vector<std::uint64_t> touched;
    for (const std::uint64_t k : moved) {
      touched.push_back(k - 1);
      touched.push_back(k);
    }
    std::sort(touched.begin(), touched.end());
    touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
    const auto has_moved = [&moved](std::uint64_t k) {
      return std::binary_search(moved.begin(), moved.end(), k);
    };
    for (const std::uint64_t v : touched) {
      const std::uint64_t shift = first_raw_of_shift(v + 1, s) - first_raw_of_shift(v, s);
      tally.remove(shift);
      tally.add(shift - (has_moved(v + 1) ? 1 : 0) + (has_moved(v) ? 1 : 0), 1);
    }
  }
  counts.classes = tally.classes();
  return counts;
}

}  // namespace preimage_counts_detail

// The raw values that give value v, each count by the formula count_preimages uses, or for
// the order-keeping forms by bisecting the one-draw form itself at v's two edges.
inline std::uint64_t preimages_of_value(reduction r, reduction_shape s, std::uint32_t v) {
  if (!s.valid() || v >= s.range) {
    throw std::invalid_argument("preimages_of_value: raw width, range or value out of bounds");
  }
  const std::uint64_t raw = s.raw_values();
  const std::uint64_t n = s.range;
  switch (r) {
    case reduction::remainder:
      return raw / n + (v < raw % n ? 1 : 0);
    case reduction::top_rejection:
    case reduction::nearly_divisionless:
    case reduction::threshold_rejection:
      return raw / n;
    case reduction::bitmask_rejection:
      return raw / std::bit_ceil(n);
    case reduction::multiply_shift:
    case reduction::float_multiply:
    case reduction::double_multiply:
      break;
  }
  return preimage_counts_detail::first_raw_reaching(r, std::uint64_t{v} + 1, s) -
         preimage_counts_detail::first_raw_reaching(r, v, s);
}

// The counts, each from a formula: the integer reductions' by arithmetic, the floating
// forms' from the one-draw form itself where its arithmetic can differ from the integers'
// (so a floating form counts as the platform's floating arithmetic reduces it). Within a
// second for every width up to 32 and every range.
inline preimage_counts count_preimages(reduction r, reduction_shape s) {
  if (!s.valid()) {
    throw std::invalid_argument("count_preimages: raw width or range out of bounds");
  }
  const std::uint64_t raw = s.raw_values();
  const std::uint64_t n = s.range;
  const std::uint64_t whole = raw / n;  // complete stretches of n raw values
  const std::uint64_t left_over = raw % n;
  preimage_counts counts;
  preimage_counts_detail::class_tally tally;
  switch (r) {
    case reduction::remainder:
    case reduction::multiply_shift:
      // The remainder: the incomplete top stretch adds one to each of the first left_over
      // values. The multiply-shift: value v takes ceil((v + 1) 2^w / n) - ceil(v 2^w / n),
      // whole or whole + 1, summing to 2^w.
      tally.add(whole, n - left_over);
      tally.add(whole + 1, left_over);
      break;
    case reduction::top_rejection:
    case reduction::nearly_divisionless:
    case reduction::threshold_rejection:
      // Each rejects left_over raw values, which leaves each value `whole`: the top stretch,
      // the raw values below (2^w - n) % n = left_over, or for Lemire's method those whose
      // product's low w bits fall below it (left_over of them, one per value that would
      // otherwise have whole + 1).
      tally.add(whole, n);
      counts.rejected = left_over;
      break;
    case reduction::bitmask_rejection: {
      const std::uint64_t masked_values = std::bit_ceil(n);
      const std::uint64_t per_masked = raw / masked_values;
      tally.add(per_masked, n);
      counts.rejected = (masked_values - n) * per_masked;
      break;
    }
    case reduction::float_multiply:
      return preimage_counts_detail::float_counts(s);
    case reduction::double_multiply:
      return preimage_counts_detail::double_counts(s);
  }
  counts.classes = tally.classes();
  return counts;
}

}  // namespace modbias
